#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/local_storage_entries.hpp"
#include "core/local_storage_folder.hpp"
#include "temporary_directory.hpp"

// A store of the kept localStorage in a fresh folder, and what it saves.
namespace store_fixture {

inline constexpr const char* kDomain = "helmark.test";

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The names in a folder, sorted; none for a missing one.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A store folder in a fresh profile directory, beside the single file of
// earlier versions, with the log lines it wrote.
struct StoreFixture {
  TemporaryDirectory profile{"helmark-store"};
  const std::filesystem::path& directory = profile.path();
  const std::filesystem::path singleFile = directory / "local-storage.json";
  std::vector<std::string> log;
  helmark::StorageStoreFolder store{directory / "local-storage", singleFile, kDomain,
                                    [this](const std::string& line) { log.push_back(line); }};

  // The store folder's files.
  std::vector<std::string> files() const { return filesIn(store.folder()); }
};

// The files of kSaved's two origins.
inline const std::vector<std::string> kSavedFiles = {"https_admin.helmark.test.json", "https_helmark.test_8443.json"};

inline const helmark::StoredOrigins kSaved = {
    {"https://admin.helmark.test", {{"token", "t-1"}, {"draft", "你好 \U0001F600 \"quoted\" \\ </script>"}}},
    {"https://helmark.test:8443", {{"", ""}, {"__proto__", "x"}}},
};

}  // namespace store_fixture
