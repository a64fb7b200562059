#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/build_settings.hpp"
#include "core/product_identity.hpp"
#include "core/semantic_version.hpp"

namespace helmark {

struct WindowDefinition {
  std::string label = "main";
  std::string title;
  std::string url = "index.html";
  int width = 1440;
  int height = 900;
  int minWidth = 1180;
  int minHeight = 760;
  bool center = true;
  bool decorations = false;
  bool resizable = true;
  bool visible = true;
  bool focus = true;
  bool zoomHotkeysEnabled = false;
  bool incognito = false;
};

struct ApplicationConfiguration {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowDefinition> windows;
  std::optional<std::string> securityPolicy;
  std::string devServerUrl;
  std::string frontendFolder;
  std::vector<std::string> iconFiles;
  std::map<std::string, std::string> pluginSettings;
};

struct PackageMetadata {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string internalName;
};

// The content-security policy of the shell page for these settings.
std::string buildContentSecurityPolicy(const BuildSettings& settings);

ApplicationConfiguration makeApplicationConfiguration(const BuildSettings& settings);

}  // namespace helmark
