#pragma once

#include "core/build_settings.hpp"
#include "core/embedded_asset_set.hpp"

namespace helmark {

// Everything the build step generates from the settings file, the shell's
// build output and the icons. Defined in the generated source of each flavour.
struct GeneratedBuild {
  BuildSettings settings;
  EmbeddedAssetSet assets;
  WindowIcon windowIcon;
};

const GeneratedBuild& generatedBuild();

}  // namespace helmark
