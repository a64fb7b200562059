#include "core/application_context.hpp"

#include <glib.h>

namespace helmark {
namespace {

bool parsesAsUrl(const std::string& text) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GUri) uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &error);
  return uri != nullptr;
}

}  // namespace

Result<ApplicationContext> buildApplicationContext(const GeneratedBuild& build) {
  ApplicationContext context;
  context.settings = build.settings;
  context.configuration = makeApplicationConfiguration(build.settings);
  context.assets = &build.assets;
  context.windowIcon = build.windowIcon;
  context.capability = &shellCapability();

  auto version = SemanticVersion::parse(context.configuration.version);
  if (!version) return Failure("invalid version \"" + context.configuration.version + "\"");
  if (!parsesAsUrl(context.configuration.devServerUrl)) {
    return Failure("invalid devServerUrl \"" + context.configuration.devServerUrl + "\"");
  }
  context.packageMetadata = PackageMetadata{
      .name = context.configuration.productName,
      .version = *version,
      .authors = PACKAGE_AUTHORS,
      .description = PACKAGE_DESCRIPTION,
      .internalName = PACKAGE_INTERNAL_NAME,
  };
  return context;
}

}  // namespace helmark
