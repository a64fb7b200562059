#pragma once

#include <cstdint>
#include <filesystem>

namespace helmark::gtk {

// The store file as last seen: a save by another program changes it. A
// missing file has a stamp of its own.
struct StoreFileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type changed{};
  bool exists = false;
  bool operator==(const StoreFileStamp&) const = default;
};
StoreFileStamp stampOf(const std::filesystem::path& file);

}  // namespace helmark::gtk
