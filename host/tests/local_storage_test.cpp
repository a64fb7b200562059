#include <glib.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/local_storage_entries.hpp"
#include "core/local_storage_file.hpp"

using namespace helmark;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDomain = "helmark.test";

std::string readFile(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A store file in a fresh directory, with the log lines it wrote.
struct StoreFixture {
  fs::path directory;
  std::vector<std::string> log;
  StorageStoreFile file;

  StoreFixture()
      : directory(makeDirectory()),
        file(directory / "local-storage.json", kDomain, [this](const std::string& line) { log.push_back(line); }) {}
  ~StoreFixture() {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
  static fs::path makeDirectory() {
    std::string pattern = (fs::temp_directory_path() / "helmark-store-XXXXXX").string();
    return mkdtemp(pattern.data());
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

const StoredOrigins kSaved = {
    {"https://admin.helmark.test", {{"token", "t-1"}, {"draft", "你好 \U0001F600 \"quoted\" \\ </script>"}}},
    {"https://helmark.test:8443", {{"", ""}, {"__proto__", "x"}}},
};

}  // namespace

TEST(TrustedBackOfficeOrigin, FollowsTheTrustRuleInCanonicalFormOnly) {
  struct Case {
    const char* origin;
    bool trusted;
  };
  const std::vector<Case> cases = {
      {"https://helmark.test", true},
      {"https://admin.helmark.test", true},
      {"https://a.b.helmark.test:8443", true},
      {"https://admin.helmark.test:1", true},
      {"https://admin.helmark.test:65535", true},
      {"http://admin.helmark.test", false},
      {"wss://admin.helmark.test", false},
      {"https://other.test", false},
      {"https://evilhelmark.test", false},
      {"https://helmark.test.other.test", false},
      {"https://helmark.test@other.test", false},
      {"https://admin.helmark.test/", false},
      {"https://admin.helmark.test/../x", false},
      {"https://ADMIN.helmark.test", false},
      {"https://admin.helmark.test:443", false},
      {"https://admin.helmark.test:0", false},
      {"https://admin.helmark.test:08443", false},
      {"https://admin.helmark.test:65536", false},
      {"https://admin.helmark.test:", false},
      {"https://admin.helmark.test:84a3", false},
      {"https://admin..helmark.test", false},
      {"https://.helmark.test", false},
      {"https://admin.helmark.test.", false},
      {"https://../helmark.test", false},
      {"https://", false},
      {"", false},
      {"null", false},
  };
  for (const auto& c : cases) {
    const auto result = trustedBackOfficeOrigin(c.origin, kDomain);
    EXPECT_EQ(result.has_value(), c.trusted) << c.origin;
    if (result) {
      EXPECT_EQ(*result, c.origin);
    }
  }
  EXPECT_FALSE(trustedBackOfficeOrigin("https://helmark.test", ""));
}

TEST(StorageBytes, CountsUtf16AndRefusesInvalidText) {
  struct Case {
    const char* name;
    StorageEntries entries;
    std::optional<std::size_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 0},
      {"ascii", {{"ab", "cde"}}, 10},
      {"CJK is one unit", {{"键", "值值"}}, 6},
      {"astral is two units", {{"k", "\U0001F600"}}, 6},
      {"stray continuation byte", {{"k", "\x80"}}, std::nullopt},
      {"cut sequence", {{"k", "\xE4\xBD"}}, std::nullopt},
      {"overlong form", {{"k", "\xC0\xAF"}}, std::nullopt},
      {"encoded surrogate", {{"k", "\xED\xA0\x80"}}, std::nullopt},
      {"beyond unicode", {{"k", "\xF4\x90\x80\x80"}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(storageBytes(c.entries), c.bytes) << c.name;
}

TEST(StorageReport, RefusesAnythingButATrustedOriginsTextEntriesWithinTheQuota) {
  const std::string quotaValue(kStorageQuotaBytes / 2 - 1, 'v');
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{", "report is not a JSON record"},
      {"an array", "[]", "report is not a JSON record"},
      {"unknown kind", R"({"kind":"write","origin":"https://admin.helmark.test","document":"d","entries":{}})",
       "unknown report kind"},
      {"kind as number", R"({"kind":1,"origin":"https://admin.helmark.test","document":"d","entries":{}})",
       "unknown report kind"},
      {"no origin", R"({"kind":"opened","document":"d","entries":{}})", "origin is not a trusted back-office origin"},
      {"foreign origin", R"({"kind":"opened","origin":"https://other.test","document":"d","entries":{}})",
       "origin is not a trusted back-office origin"},
      {"plain http", R"({"kind":"opened","origin":"http://admin.helmark.test","document":"d","entries":{}})",
       "origin is not a trusted back-office origin"},
      {"origin with a path",
       R"({"kind":"opened","origin":"https://admin.helmark.test/../../x","document":"d","entries":{}})",
       "origin is not a trusted back-office origin"},
      {"no document", R"({"kind":"opened","origin":"https://admin.helmark.test","entries":{}})", "no document id"},
      {"document with a slash",
       R"({"kind":"opened","origin":"https://admin.helmark.test","document":"../d","entries":{}})", "no document id"},
      {"entries a list", R"({"kind":"opened","origin":"https://admin.helmark.test","document":"d","entries":["a"]})",
       "entries are not a record"},
      {"value a number", R"({"kind":"changed","origin":"https://admin.helmark.test","document":"d","entries":{"a":1}})",
       "an entry is not text"},
      {"value null", R"({"kind":"changed","origin":"https://admin.helmark.test","document":"d","entries":{"a":null}})",
       "an entry is not text"},
      {"value a record",
       R"({"kind":"changed","origin":"https://admin.helmark.test","document":"d","entries":{"a":{}}})",
       "an entry is not text"},
      {"nested past any report",
       R"({"kind":"changed","origin":"https://admin.helmark.test","document":"d","entries":{"a":{"b":{}}}})",
       "report is not a JSON record"},
      {"opened without entries", R"({"kind":"opened","origin":"https://admin.helmark.test","document":"d"})",
       "no entries"},
      {"changed without entries", R"({"kind":"changed","origin":"https://admin.helmark.test","document":"d"})",
       "no entries"},
      {"text too large", std::string(kMaxStorageReportBytes + 1, ' '), "report too large"},
  };
  for (const auto& c : cases) {
    const Result<StorageReport> result = parseStorageReport(c.text, kDomain);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

TEST(StorageReport, TakesEachKindOfReport) {
  const std::string quotaValue(kStorageQuotaBytes / 2 - 1, 'v');
  struct Case {
    const char* name;
    std::string text;
    StorageReportKind kind;
    std::optional<StorageEntries> entries;
  };
  const std::vector<Case> cases = {
      {"opened", R"({"kind":"opened","origin":"https://admin.helmark.test","document":"a-1","entries":{"k":"v"}})",
       StorageReportKind::Opened, StorageEntries{{"k", "v"}}},
      {"changed at the quota",
       R"({"kind":"changed","origin":"https://admin.helmark.test","document":"a-1","entries":{"a":")" + quotaValue +
           R"("}})",
       StorageReportKind::Changed, StorageEntries{{"a", quotaValue}}},
      {"hidden without change", R"({"kind":"hidden","origin":"https://helmark.test:8443","document":"a-1"})",
       StorageReportKind::Hidden, std::nullopt},
      {"gone emptied", R"({"kind":"gone","origin":"https://helmark.test","document":"a-1","entries":{}})",
       StorageReportKind::Gone, StorageEntries{}},
      {"escaped text",
       R"({"kind":"changed","origin":"https://helmark.test","document":"a-1","entries":{"\u952e":"\ud83d\ude00\n"}})",
       StorageReportKind::Changed, StorageEntries{{"键", "\U0001F600\n"}}},
  };
  for (const auto& c : cases) {
    const Result<StorageReport> result = parseStorageReport(c.text, kDomain);
    ASSERT_TRUE(result) << c.name << ": " << result.error();
    EXPECT_EQ(result->kind, c.kind) << c.name;
    EXPECT_EQ(result->document, "a-1") << c.name;
    EXPECT_EQ(result->entries, c.entries) << c.name;
  }
  // Over the quota, the largest entries are left out and the rest kept.
  const std::string over =
      R"({"kind":"changed","origin":"https://helmark.test","document":"a-1","entries":{"small":"s","big":")" +
      quotaValue + R"(","more":")" + std::string(16, 'm') + R"("}})";
  const Result<StorageReport> trimmed = parseStorageReport(over, kDomain);
  ASSERT_TRUE(trimmed) << trimmed.error();
  EXPECT_EQ(trimmed->droppedOverQuota, 1u);
  EXPECT_EQ(trimmed->entries, (StorageEntries{{"small", "s"}, {"more", std::string(16, 'm')}}));

  // A lone surrogate has no UTF-8 form: the whole report is refused, never half taken.
  EXPECT_FALSE(
      parseStorageReport(
          R"({"kind":"changed","origin":"https://helmark.test","document":"d","entries":{"k":"\ud800"}})", kDomain)
          .has_value());
}

TEST(StorageStore, ParsesOnlyAWellFormedStoreOfTrustedOrigins) {
  std::string tooMany = R"({"version":1,"origins":{)";
  for (std::size_t i = 0; i <= kMaxStoredOrigins; ++i) {
    tooMany += (i ? "," : "") + std::string(R"("https://a)") + std::to_string(i) + R"(.helmark.test":{})";
  }
  tooMany += "}}";
  const std::string full = serializeStorageStore(kSaved);
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"empty file", "", "not valid JSON"},
      {"cut short", full.substr(0, full.size() / 2), "not valid JSON"},
      {"another version", R"({"version":2,"origins":{}})", "not a version 1 store"},
      {"no version", R"({"origins":{}})", "not a version 1 store"},
      {"a list", "[]", "not a version 1 store"},
      {"no origins", R"({"version":1})", "no origins record"},
      {"foreign origin", R"({"version":1,"origins":{"https://other.test":{"k":"v"}}})", "an origin is not trusted"},
      {"value not text", R"({"version":1,"origins":{"https://helmark.test":{"k":[]}}})", "an entry is not text"},
      {"over the quota",
       R"({"version":1,"origins":{"https://helmark.test":{"k":")" + std::string(kStorageQuotaBytes / 2, 'v') +
           R"("}}})",
       "entries exceed the quota"},
      {"too many origins", tooMany, "too many origins"},
      {"nested past any store", R"({"version":1,"origins":{"https://helmark.test":{"k":[[]]}}})", "not valid JSON"},
  };
  for (const auto& c : cases) {
    const Result<StoredOrigins> result = parseStorageStore(c.text, kDomain);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
  const Result<StoredOrigins> parsed = parseStorageStore(full, kDomain);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(*parsed, kSaved);
}

TEST(StorageStoreFile, SavesForTheUserOnlyAndLoadsWhatItSaved) {
  StoreFixture store;
  EXPECT_TRUE(store.file.load().empty());  // no store yet
  ASSERT_TRUE(store.file.save(kSaved));
  struct stat info {};
  ASSERT_EQ(stat(store.file.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(store.file.load(), kSaved);
  EXPECT_EQ(store.files(), std::vector<std::string>{"local-storage.json"});
  EXPECT_TRUE(store.log.empty());
}

TEST(StorageStoreFile, SetsABadStoreAsideWithOneLineThatNamesNoValue) {
  const std::string full = serializeStorageStore(kSaved);
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"corrupt", "{\"version\":1,\"origins\":{\"https://helmark.test\":{\"k\":\"secret-value\"", "not valid JSON"},
      {"truncated", full.substr(0, full.size() - 3), "not valid JSON"},
      {"not ours", R"({"version":1,"origins":{"https://other.test":{"k":"secret-value"}}})",
       "an origin is not trusted"},
  };
  for (const auto& c : cases) {
    StoreFixture store;
    writeFile(store.file.path(), c.text);
    EXPECT_TRUE(store.file.load().empty()) << c.name;
    ASSERT_EQ(store.log.size(), 1u) << c.name;
    EXPECT_NE(store.log[0].find(c.reason), std::string::npos) << c.name << ": " << store.log[0];
    EXPECT_EQ(store.log[0].find("secret"), std::string::npos) << c.name;
    EXPECT_EQ(store.log[0].find("token"), std::string::npos) << c.name;
    EXPECT_EQ(store.files(), std::vector<std::string>{"local-storage.json.bad"}) << c.name;
    EXPECT_EQ(readFile(store.directory / "local-storage.json.bad"), c.text) << c.name;
    // The next save starts a fresh store.
    EXPECT_TRUE(store.file.save(kSaved)) << c.name;
    EXPECT_EQ(store.file.load(), kSaved) << c.name;
  }

  StoreFixture oversized;
  {
    std::ofstream(oversized.file.path()) << "{";
    fs::resize_file(oversized.file.path(), kMaxStorageStoreBytes + 1);
  }
  EXPECT_TRUE(oversized.file.load().empty());
  ASSERT_EQ(oversized.log.size(), 1u);
  EXPECT_NE(oversized.log[0].find("too large"), std::string::npos) << oversized.log[0];
  EXPECT_EQ(oversized.files(), std::vector<std::string>{"local-storage.json.bad"});
}

TEST(StorageStoreFile, AWriteCutShortLeavesThePreviousStore) {
  StoreFixture store;
  ASSERT_TRUE(store.file.save(kSaved));
  const std::string previous = readFile(store.file.path());

  // The file size limit cuts the next write short, as a full disk would.
  StoredOrigins larger = kSaved;
  larger["https://admin.helmark.test"]["draft"] = std::string(64 * 1024, 'x');
  auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  rlimit reduced = limit;
  reduced.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &reduced), 0);
  const StoreSave saved = store.file.save(larger);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_FALSE(saved.refused.empty());  // the file system refused it
  ASSERT_EQ(store.log.size(), 1u);
  EXPECT_EQ(store.log[0].find("xxxx"), std::string::npos);
  EXPECT_EQ(readFile(store.file.path()), previous);
  EXPECT_EQ(store.file.load(), kSaved);
  EXPECT_EQ(store.files(), std::vector<std::string>{"local-storage.json"});
}

TEST(StorageStoreFile, ARefusedWriteNamesTheSystemsReason) {
  StoreFixture store;
  // The profile directory's place is taken by a file: no directory can be made.
  writeFile(store.directory / "profile", "");
  StorageStoreFile blocked(store.directory / "profile" / "local-storage.json", kDomain, [](const std::string&) {});
  const StoreSave refused = blocked.save(kSaved);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.refused, g_strerror(ENOTDIR));
}

TEST(StorageStoreFile, LoadRemovesWhatAKilledWriterLeftBehind) {
  StoreFixture store;
  ASSERT_TRUE(store.file.save(kSaved));
  const std::string full = serializeStorageStore(kSaved);
  writeFile(store.directory / "local-storage.json.Ab12Cd", full.substr(0, 10));
  writeFile(store.directory / "other-file", "kept");
  EXPECT_EQ(store.file.load(), kSaved);
  EXPECT_EQ(store.files(), (std::vector<std::string>{"local-storage.json", "other-file"}));
  EXPECT_TRUE(store.log.empty());
}
