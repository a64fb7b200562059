#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/local_storage_entries.hpp"

namespace helmark {

// Largest store: the files of all origins together.
inline constexpr std::size_t kMaxStorageStoreBytes = 64 * 1024 * 1024;

// Longest name of an origin's file: well within every file system's limit of
// a name, and short enough for a deep profile path on Windows.
inline constexpr std::size_t kMaxStoredOriginFileName = 120;

// The name of an origin's file for a trusted origin in its canonical form:
// "https_<host>[_<port>].json" (a host has no "_"; the prefix keeps names
// such as "con" that Windows reserves from the start of the name). A longer
// name than kMaxStoredOriginFileName is cut short and ends in "~" and a hash
// of the whole origin (a host has no "~"): any valid origin gets a name the
// file system takes, and the file itself names its origin.
std::string storedOriginFileName(std::string_view origin);
// The name earlier versions gave the file: the first form, never cut short.
std::string earlierStoredOriginFileName(std::string_view origin);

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
  // one log line; the other origins load. A file under the name that an
  // earlier version gave it is renamed to today's.
  StoredOrigins load();
  // The stored entries of one origin alone (none or one), read and checked as
  // load() does: what a start needs first.
  StoredOrigins loadOrigin(const std::string& origin);

  // Makes the folder hold `origins`, given that it holds `previous`: writes
  // the files of origins whose entries differ and removes those of origins
  // that are gone. When the file system refuses the write of one origin, it
  // is logged and the other origins are written all the same; the first
  // refusal is returned. A store over the size limit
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
  // The file of an origin that an earlier version named otherwise, under
  // today's name: renamed when that is free, set aside when a later file has it.
  std::optional<std::filesystem::path> renameEarlierFile(const std::filesystem::path& file, const std::string& origin);
  void setAside(const std::filesystem::path& file, const std::string& reason);

  std::filesystem::path folder_;
  std::filesystem::path singleFile_;
  std::string companyDomain_;
  Log log_;
  std::size_t sizeLimit_;
};

}  // namespace helmark
