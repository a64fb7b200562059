#include "platform/gtk/storage/store_file_stamp.hpp"

namespace helmark::gtk {

StoreFileStamp stampOf(const std::filesystem::path& file) {
  std::error_code error;
  StoreFileStamp stamp;
  stamp.size = std::filesystem::file_size(file, error);
  if (error) return {};
  stamp.changed = std::filesystem::last_write_time(file, error);
  if (error) return {};
  stamp.exists = true;
  return stamp;
}

}  // namespace helmark::gtk
