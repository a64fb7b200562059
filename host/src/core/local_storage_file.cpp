#include "core/local_storage_file.hpp"

#include <glib.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <utility>

namespace helmark {
namespace {

// The system's words for a refused write: GLib keeps the errno's class only.
std::string refusal(const GError* error) {
  static constexpr std::pair<GFileError, int> kErrors[] = {
      {G_FILE_ERROR_NOSPC, ENOSPC}, {G_FILE_ERROR_ROFS, EROFS},   {G_FILE_ERROR_ACCES, EACCES},
      {G_FILE_ERROR_PERM, EPERM},   {G_FILE_ERROR_NOENT, ENOENT}, {G_FILE_ERROR_NOTDIR, ENOTDIR},
      {G_FILE_ERROR_IO, EIO},       {G_FILE_ERROR_ISDIR, EISDIR},
  };
  if (error->domain == G_FILE_ERROR) {
    for (const auto& [code, number] : kErrors) {
      if (error->code == code) return g_strerror(number);
    }
  }
  return error->message;
}

}  // namespace

StorageStoreFile::StorageStoreFile(std::filesystem::path path, std::string companyDomain, Log log)
    : path_(std::move(path)), companyDomain_(std::move(companyDomain)), log_(std::move(log)) {}

StoredOrigins StorageStoreFile::load() {
  removeLeftoverTemporaries();
  std::error_code error;
  if (!std::filesystem::exists(path_, error)) return {};
  const auto size = std::filesystem::file_size(path_, error);
  if (error) {
    setAside("unreadable");
    return {};
  }
  if (size > kMaxStorageStoreBytes) {
    setAside("too large");
    return {};
  }
  std::ifstream input(path_, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (!input.good() && !input.eof()) {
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
  if (text.size() > kMaxStorageStoreBytes) {
    log_("local storage not saved: the store would exceed its size limit");
    return {};
  }
  std::error_code ignored;
  std::filesystem::create_directories(path_.parent_path(), ignored);
  // Temporary file with the final mode, flushed to disk, then renamed over the store.
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents_full(
          path_.c_str(), text.data(), static_cast<gssize>(text.size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0600,
          &error)) {
    log_(std::string("local storage not saved: ") + error->message);
    return {false, refusal(error)};
  }
  return {true, {}};
}

void StorageStoreFile::setAside(const std::string& reason) {
  std::filesystem::path aside = path_;
  aside += ".bad";
  std::error_code error;
  std::filesystem::rename(path_, aside, error);
  if (error) std::filesystem::remove(path_, error);
  log_("local storage store set aside (" + reason + "): " + aside.string());
}

// A writer that was killed mid-write leaves its temporary file ("<name>.XXXXXX").
void StorageStoreFile::removeLeftoverTemporaries() {
  const std::string prefix = path_.filename().string() + ".";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

}  // namespace helmark
