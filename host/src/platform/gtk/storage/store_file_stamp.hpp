#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace helmark::gtk {

// The store's folder as last seen: a save by another program changes a file
// in it (its size or time), adds or removes one. A missing folder has a stamp
// of its own.
struct StoreFileStamp {
  struct File {
    std::string name;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};
    bool operator==(const File&) const = default;
  };
  std::vector<File> files;  // in the order of their names
  bool exists = false;
  bool operator==(const StoreFileStamp&) const = default;
};
StoreFileStamp stampOf(const std::filesystem::path& folder);

}  // namespace helmark::gtk
