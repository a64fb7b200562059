#include "core/local_storage_folder.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "core/portable_file.hpp"

namespace helmark {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kOriginFileSuffix = ".json";
constexpr std::string_view kOriginFilePrefix = "https_";

// FNV-1a, 64 bits, as 16 hexadecimal digits: stable on every platform and
// in every version, which a file name must be.
std::string originHash(std::string_view origin) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : origin) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (std::size_t i = text.size(); i-- > 0; hash >>= 4) text[i] = kDigits[hash & 0xf];
  return text;
}

// The whole file, when it is readable and no larger than `limit`.
Result<std::string> readText(const fs::path& file, std::size_t limit) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  if (error) return Failure("unreadable");
  if (size > limit) return Failure("too large");
  // Closed before anything is set aside: Windows renames no open file.
  std::ifstream input(file, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(input), {});
  if (!input.good() && !input.eof()) return Failure("unreadable");
  return text;
}

// A temporary file of replaceFileContents for an origin's file that a
// killed writer left behind: "<name>.json.XXXXXX".
bool isOriginFileLeftover(std::string_view name) {
  if (name.size() <= kOriginFileSuffix.size() + 1 + kReplacementSuffixLength) return false;
  const std::string_view fileName = name.substr(0, name.size() - 1 - kReplacementSuffixLength);
  return fileName.ends_with(kOriginFileSuffix) && isReplacementLeftover(name, fileName);
}

void removeLeftovers(const fs::path& folder, const std::function<bool(std::string_view)>& isLeftover) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (isLeftover(pathText(entry.path().filename()))) {
      std::error_code ignored;
      fs::remove(entry.path(), ignored);
    }
  }
}

}  // namespace

std::string earlierStoredOriginFileName(std::string_view origin) {
  std::string name(kOriginFilePrefix);
  for (const char c : origin.substr(std::string_view("https://").size())) name += c == ':' ? '_' : c;
  return name.append(kOriginFileSuffix);
}

std::string storedOriginFileName(std::string_view origin) {
  std::string name = earlierStoredOriginFileName(origin);
  if (name.size() <= kMaxStoredOriginFileName) return name;
  const std::string tail = "~" + originHash(origin) + std::string(kOriginFileSuffix);
  name.resize(kMaxStoredOriginFileName - tail.size());
  return name + tail;
}

StorageStoreFolder::StorageStoreFolder(fs::path folder, fs::path singleFile, std::string companyDomain, Log log,
                                       std::size_t sizeLimit)
    : folder_(std::move(folder)),
      singleFile_(std::move(singleFile)),
      companyDomain_(std::move(companyDomain)),
      log_(std::move(log)),
      sizeLimit_(sizeLimit) {}

StoredOrigins StorageStoreFolder::load() {
  StoredOrigins unmoved = moveSingleFile();
  removeLeftovers(folder_, isOriginFileLeftover);
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    if (pathText(entry.path().filename()).ends_with(kOriginFileSuffix)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  StoredOrigins origins;
  std::size_t total = 0;
  for (const fs::path& file : files) {
    if (origins.size() >= kMaxStoredOrigins) {
      setAside(file, "too many origins");
      continue;
    }
    if (std::optional<StoredOrigin> read = readOriginFile(file, total)) {
      origins.emplace(std::move(read->origin), std::move(read->entries));
    }
  }
  // What the single file holds and could not be moved yet is kept all the same.
  for (auto& [origin, entries] : unmoved) {
    if (origins.size() < kMaxStoredOrigins) origins.emplace(origin, std::move(entries));
  }
  return origins;
}

StoredOrigins StorageStoreFolder::loadOrigin(const std::string& origin) {
  StoredOrigins unmoved = moveSingleFile();
  StoredOrigins origins;
  if (!origin.starts_with("https://")) return origins;  // no trusted origin at all
  fs::path file = folder_ / storedOriginFileName(origin);
  std::error_code error;
  std::size_t total = 0;
  if (!fs::exists(file, error)) {
    const fs::path earlier = folder_ / earlierStoredOriginFileName(origin);
    if (earlier != file && fs::exists(earlier, error)) file = renameEarlierFile(earlier, origin).value_or(earlier);
  }
  if (fs::exists(file, error)) {
    // Its name is that of this origin alone.
    if (std::optional<StoredOrigin> read = readOriginFile(file, total))
      origins.emplace(origin, std::move(read->entries));
  }
  if (const auto found = unmoved.find(origin); found != unmoved.end()) origins.emplace(origin, found->second);
  return origins;
}

std::optional<StoredOrigin> StorageStoreFolder::readOriginFile(const fs::path& file, std::size_t& total) {
  Result<std::string> text = readText(file, std::min(sizeLimit_, kMaxStorageReportBytes));
  if (!text) {
    setAside(file, text.error());
    return std::nullopt;
  }
  if (total + text->size() > sizeLimit_) {
    setAside(file, "the store would exceed its size limit");
    return std::nullopt;
  }
  Result<StoredOrigin> parsed = parseStoredOrigin(*text, companyDomain_);
  if (!parsed) {
    setAside(file, parsed.error());
    return std::nullopt;
  }
  const std::string name = pathText(file.filename());
  if (storedOriginFileName(parsed->origin) != name) {
    if (earlierStoredOriginFileName(parsed->origin) != name) {
      setAside(file, "named for another origin");
      return std::nullopt;
    }
    if (!renameEarlierFile(file, parsed->origin)) return std::nullopt;
  }
  total += text->size();
  return std::move(*parsed);
}

std::optional<fs::path> StorageStoreFolder::renameEarlierFile(const fs::path& file, const std::string& origin) {
  const fs::path renamed = folder_ / storedOriginFileName(origin);
  std::error_code error;
  if (fs::exists(renamed, error)) {
    setAside(file, "a later file holds its origin");
    return std::nullopt;
  }
  // Read under its old name all the same when it cannot be renamed: the
  // next save writes today's name.
  fs::rename(file, renamed, error);
  return error ? file : renamed;
}

StoreSave StorageStoreFolder::save(const StoredOrigins& origins, const StoredOrigins& previous) {
  // The texts of the origins that changed; the others count as their files.
  std::vector<std::pair<const std::string*, std::string>> changed;
  std::size_t total = 0;
  for (const auto& [origin, entries] : origins) {
    const auto before = previous.find(origin);
    if (before != previous.end() && before->second == entries) {
      std::error_code error;
      const auto size = fs::file_size(folder_ / storedOriginFileName(origin), error);
      if (!error) {
        total += size;
        continue;
      }
    }
    changed.emplace_back(&origin, serializeStoredOrigin(origin, entries));
    total += changed.back().second.size();
  }
  if (total > sizeLimit_) return {};

  std::error_code ignored;
  if (fs::create_directories(folder_, ignored)) fs::permissions(folder_, fs::perms::owner_all, ignored);
  // One origin's refused file stops no other origin's.
  StoreSave outcome{true, {}};
  const auto refuse = [&](const std::string& why) {
    if (outcome) outcome = {false, why};
  };
  for (const auto& [origin, text] : changed) {
    if (const std::error_code error = replaceFileContents(folder_ / storedOriginFileName(*origin), text)) {
      log_("local storage of " + *origin + " not saved (" + pathText(folder_) + "): " + error.message());
      refuse(error.message());
    }
  }
  for (const auto& [origin, entries] : previous) {
    if (origins.contains(origin)) continue;
    std::error_code error;
    fs::remove(folder_ / storedOriginFileName(origin), error);
    if (error) {
      log_("local storage of " + origin + " not removed (" + pathText(folder_) + "): " + error.message());
      refuse(error.message());
    }
  }
  return outcome;
}

StoredOrigins StorageStoreFolder::moveSingleFile() {
  const std::string singleName = pathText(singleFile_.filename());
  removeLeftovers(singleFile_.parent_path(),
                  [&](std::string_view name) { return isReplacementLeftover(name, singleName); });
  std::error_code error;
  if (!fs::exists(singleFile_, error)) return {};
  Result<std::string> text = readText(singleFile_, sizeLimit_);
  if (!text) {
    setAside(singleFile_, text.error());
    return {};
  }
  Result<StoredOrigins> parsed = parseStorageStore(*text, companyDomain_);
  if (!parsed) {
    setAside(singleFile_, parsed.error());
    return {};
  }
  // An origin that has a file of its own already has it from a later save.
  StoredOrigins unmoved;
  for (auto& [origin, entries] : *parsed) {
    if (!fs::exists(folder_ / storedOriginFileName(origin), error)) unmoved.emplace(origin, std::move(entries));
  }
  if (!save(unmoved, {})) return unmoved;
  fs::remove(singleFile_, error);
  log_("local storage moved to one file per origin: " + pathText(folder_));
  return {};
}

void StorageStoreFolder::setAside(const fs::path& file, const std::string& reason) {
  fs::path aside = file;
  aside += ".bad";
  std::error_code error;
  fs::rename(file, aside, error);
  if (error) fs::remove(file, error);
  log_("local storage store set aside (" + reason + "): " + pathText(aside));
}

}  // namespace helmark
