#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/local_storage_entries.hpp"

namespace helmark {

// Largest store: the files of all origins together.
inline constexpr std::size_t kMaxStorageStoreBytes = 64 * 1024 * 1024;

// What came of a save.
struct StoreSave {
  bool saved = false;
  // Why the file system refused the write (a full disk, a read-only profile),
  // in the system's words; empty when saved, or not saved for the store's size.
  std::string refused;
  explicit operator bool() const { return saved; }
};

// The kept localStorage in the profile directory: a folder with one file per
// origin (storedOriginFileName), readable by the user only, so that a write
// takes only the origins that changed and a bad file costs only its own
// origin. Each file is written to a temporary file that is flushed and then
// renamed over it, so a write cut short leaves the previous one.
// Earlier versions kept every origin in one file; the first load moves it
// into the folder.
class StorageStoreFolder {
 public:
  using Log = std::function<void(const std::string& line)>;

  StorageStoreFolder(std::filesystem::path folder, std::filesystem::path singleFile, std::string companyDomain, Log log,
                     std::size_t sizeLimit = kMaxStorageStoreBytes);

  // The stored origins; none for a missing folder. A corrupt, truncated,
  // oversized or misnamed file is set aside (renamed to "<name>.bad") with
  // one log line; the other origins load.
  StoredOrigins load();
  // The stored entries of one origin alone (none or one), read and checked as
  // load() does: what a start needs first.
  StoredOrigins loadOrigin(const std::string& origin);

  // Makes the folder hold `origins`, given that it holds `previous`: writes
  // the files of origins whose entries differ and removes those of origins
  // that are gone. When the file system refuses a write, it is logged and
  // the origins written until then stay written; a store over the size limit
  // is not written at all (nothing refused: the caller's to handle).
  StoreSave save(const StoredOrigins& origins, const StoredOrigins& previous);

  const std::filesystem::path& folder() const { return folder_; }
  std::size_t sizeLimit() const { return sizeLimit_; }

 private:
  // Earlier versions' single file: its origins that have no file of their
  // own yet get one, then it goes. Kept when that fails, for the next load;
  // what it holds for the origins not moved is returned then.
  StoredOrigins moveSingleFile();
  // One origin's file, checked; `total`, the bytes read so far, grows by its
  // size. A bad file is set aside.
  std::optional<StoredOrigin> readOriginFile(const std::filesystem::path& file, std::size_t& total);
  void setAside(const std::filesystem::path& file, const std::string& reason);

  std::filesystem::path folder_;
  std::filesystem::path singleFile_;
  std::string companyDomain_;
  Log log_;
  std::size_t sizeLimit_;
};

}  // namespace helmark
