#include "platform/gtk/storage/store_file_stamp.hpp"

#include <algorithm>

namespace helmark::gtk {

StoreFileStamp stampOf(const std::filesystem::path& folder) {
  std::error_code missing;
  std::filesystem::directory_iterator listing(folder, missing);
  if (missing) return {};
  StoreFileStamp stamp;
  for (const auto& entry : listing) {
    std::error_code error;
    StoreFileStamp::File file{entry.path().filename().string()};
    file.size = entry.file_size(error);
    if (!error) file.changed = entry.last_write_time(error);
    if (!error) stamp.files.push_back(std::move(file));  // else gone since it was listed, or no file
  }
  std::sort(stamp.files.begin(), stamp.files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  stamp.exists = true;
  return stamp;
}

}  // namespace helmark::gtk
