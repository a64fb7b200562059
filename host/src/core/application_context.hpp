#pragma once

#include "core/application_configuration.hpp"
#include "core/generated_build.hpp"
#include "core/result.hpp"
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

// The package's metadata for the configuration; an error when its version is
// not a semantic version.
Result<PackageMetadata> packageMetadataOf(const ApplicationConfiguration& configuration);

// The context of this build; an error when its generated settings are broken.
Result<ApplicationContext> buildApplicationContext(const GeneratedBuild& build);

}  // namespace helmark
