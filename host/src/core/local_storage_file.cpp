#include "core/local_storage_file.hpp"

#include <fstream>
#include <iterator>
#include <utility>

#include "core/portable_file.hpp"

namespace helmark {

StorageStoreFile::StorageStoreFile(std::filesystem::path path, std::string companyDomain, Log log,
                                   std::size_t sizeLimit)
    : path_(std::move(path)), companyDomain_(std::move(companyDomain)), log_(std::move(log)), sizeLimit_(sizeLimit) {}

StoredOrigins StorageStoreFile::load() {
  removeLeftoverTemporaries();
  std::error_code error;
  if (!std::filesystem::exists(path_, error)) return {};
  const auto size = std::filesystem::file_size(path_, error);
  if (error) {
    setAside("unreadable");
    return {};
  }
  if (size > sizeLimit_) {
    setAside("too large");
    return {};
  }
  std::string text;
  bool readable;
  {
    // Closed before anything is set aside: Windows renames no open file.
    std::ifstream input(path_, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    readable = input.good() || input.eof();
  }
  if (!readable) {
    setAside("unreadable");
    return {};
  }
  Result<StoredOrigins> parsed = parseStorageStore(text, companyDomain_);
  if (!parsed) {
    setAside(parsed.error());
    return {};
  }
  return std::move(*parsed);
}

StoreSave StorageStoreFile::save(const StoredOrigins& origins) {
  const std::string text = serializeStorageStore(origins);
  if (text.size() > sizeLimit_) return {};
  std::error_code ignored;
  std::filesystem::create_directories(path_.parent_path(), ignored);
  if (const std::error_code error = replaceFileContents(path_, text)) {
    log_("local storage not saved (" + pathText(path_) + "): " + error.message());
    return {false, error.message()};
  }
  return {true, {}};
}

void StorageStoreFile::setAside(const std::string& reason) {
  std::filesystem::path aside = path_;
  aside += ".bad";
  std::error_code error;
  std::filesystem::rename(path_, aside, error);
  if (error) std::filesystem::remove(path_, error);
  log_("local storage store set aside (" + reason + "): " + pathText(aside));
}

void StorageStoreFile::removeLeftoverTemporaries() {
  const std::string storeName = pathText(path_.filename());
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path(), error)) {
    if (isReplacementLeftover(pathText(entry.path().filename()), storeName)) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

}  // namespace helmark
