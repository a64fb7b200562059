#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "core/local_storage_entries.hpp"

namespace helmark {

// Largest store file read or written.
inline constexpr std::size_t kMaxStorageStoreBytes = 64 * 1024 * 1024;

// What came of a save.
struct StoreSave {
  bool saved = false;
  // Why the file system refused the write (a full disk, a read-only profile),
  // in the system's words; empty when saved, or not saved for the store's size.
  std::string refused;
  explicit operator bool() const { return saved; }
};

// The store file of the kept localStorage in the profile directory, readable
// by the user only. Each write goes to a temporary file that is flushed and
// then renamed over the store, so a write cut short leaves the previous store.
class StorageStoreFile {
 public:
  using Log = std::function<void(const std::string& line)>;

  StorageStoreFile(std::filesystem::path path, std::string companyDomain, Log log,
                   std::size_t sizeLimit = kMaxStorageStoreBytes);

  // The stored origins; none for a missing store. A corrupt, truncated or
  // oversized store is set aside (renamed to "<name>.bad") with one log line.
  StoredOrigins load();

  // Replaces the store; when it could not, the previous store is left as it
  // was: a refusal of the file system is logged, one for the store's size
  // (nothing refused) is the caller's to handle.
  StoreSave save(const StoredOrigins& origins);

  const std::filesystem::path& path() const { return path_; }
  std::size_t sizeLimit() const { return sizeLimit_; }

 private:
  void setAside(const std::string& reason);
  void removeLeftoverTemporaries();

  std::filesystem::path path_;
  std::string companyDomain_;
  Log log_;
  std::size_t sizeLimit_;
};

}  // namespace helmark
