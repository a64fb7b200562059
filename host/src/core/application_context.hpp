#pragma once

#include <string>
#include <variant>

#include "core/application_configuration.hpp"
#include "core/generated_build.hpp"
#include "core/shell_capability.hpp"

namespace helmark {

// Built once at start-up, read-only afterwards.
struct ApplicationContext {
  ApplicationConfiguration configuration;
  PackageMetadata packageMetadata;
  BuildSettings settings;
  const EmbeddedAssetSet* assets = nullptr;
  WindowIcon windowIcon;
  // The command-access tables the shell page is checked against.
  const ShellCapability* capability = nullptr;
};

struct ContextError {
  std::string message;
};

std::variant<ApplicationContext, ContextError> buildApplicationContext(const GeneratedBuild& build);

}  // namespace helmark
