#include "core/embedded_asset_set.hpp"

namespace helmark {

const EmbeddedFile* EmbeddedAssetSet::find(std::string_view key) const {
  for (const auto& file : files) {
    if (file.key == key) return &file;
  }
  return nullptr;
}

}  // namespace helmark
