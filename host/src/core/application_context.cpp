#include "core/application_context.hpp"

#include "core/absolute_uri.hpp"

namespace helmark {
namespace {

bool parsesAsUrl(const std::string& text) { return parseAbsoluteUri(text).uri.has_value(); }

}  // namespace

Result<PackageMetadata> packageMetadataOf(const ApplicationConfiguration& configuration) {
  auto version = SemanticVersion::parse(configuration.version);
  if (!version) return Failure("invalid version \"" + configuration.version + "\"");
  return PackageMetadata{
      .name = configuration.productName,
      .version = *version,
      .authors = PACKAGE_AUTHORS,
      .description = PACKAGE_DESCRIPTION,
      .internalName = PACKAGE_INTERNAL_NAME,
  };
}

Result<ApplicationContext> buildApplicationContext(const GeneratedBuild& build) {
  ApplicationContext context;
  context.settings = build.settings;
  context.configuration = makeApplicationConfiguration(build.settings);
  context.assets = &build.assets;
  context.windowIcon = build.windowIcon;
  context.capability = &shellCapability();

  auto metadata = packageMetadataOf(context.configuration);
  if (!metadata) return Failure(metadata.error());
  if (!parsesAsUrl(context.configuration.devServerUrl)) {
    return Failure("invalid devServerUrl \"" + context.configuration.devServerUrl + "\"");
  }
  context.packageMetadata = std::move(*metadata);
  return context;
}

}  // namespace helmark
