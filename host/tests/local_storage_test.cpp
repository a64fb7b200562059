/*
 * Exercises the path of local-storage entries from a reported JSON text to files on disk and back.
 * The first tests call the parsers and counters directly and compare exact error texts; the later
 * ones drive a StorageStoreFolder in a fixture and inspect its directory, single file and log
 * after save and load. save takes the wanted origins and those saved before, and touches just the
 * files that differ, so the second argument decides what a test expects on disk. load also
 * repairs: it sets bad files aside, moves the older single file in, renames long names and removes
 * leftovers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/local_storage_entries.hpp"
#include "core/local_storage_folder.hpp"
#include "store_fixture.hpp"

using namespace helmark;
using namespace store_fixture;
namespace fs = std::filesystem;

// An accepted origin comes back exactly as given; other spellings are refused rather than
// normalised. The default port 443, a leading zero as in 08443, capitals and a trailing slash are
// not canonical, and evilhelmark.test fails because the domain must match as a whole or after a
// dot.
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
  // With an empty domain a plain suffix match would accept every host, so an empty domain has to
  // trust none.
  EXPECT_FALSE(trustedBackOfficeOrigin("https://helmark.test", ""));
}

// The size is keys plus values in UTF-16 units of two bytes: "ab" and "cde" make 5 units, so 10
// bytes, and "k" with an emoji makes 1 + 2 units, so 6 bytes. Invalid UTF-8 has no such size and
// gives nullopt, which differs from the 0 of an empty record.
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
  // The exact error shows which check refused a text. The oversized text is nothing but spaces,
  // which is no JSON either, so its error shows that the size is tested before parsing. A record
  // as a value is still parsed and refused as not text; one level deeper, the text is refused as
  // JSON.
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
  // One letter short of half the quota: with the one-letter key "a" it makes kStorageQuotaBytes /
  // 2 units of two bytes, exactly the quota, which is still accepted.
  const std::string quotaValue(kStorageQuotaBytes / 2 - 1, 'v');
  struct Case {
    const char* name;
    std::string text;
    StorageReportKind kind;
    // Absent entries and an empty record differ: nullopt means the report carried none, as the
    // hidden case allows, while an empty record says that the storage was emptied.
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
  // The key "big" adds three units to a value one unit below the limit, so that entry alone is
  // over. Without it "small" takes 12 bytes and "more" takes 40, so one dropped entry is enough,
  // and the report itself still succeeds.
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

// Unlike a report, a stored text over the quota is refused whole, not trimmed: the key "k" and
// kStorageQuotaBytes / 2 letters make one unit too many.
TEST(StorageStore, ParsesOnlyAWellFormedStoreOfTrustedOrigins) {
  std::string tooMany = R"({"version":1,"origins":{)";
  // The loop includes kMaxStoredOrigins itself, so the text holds one origin more than the bound.
  // The comma goes before each origin but the first, which keeps the JSON valid and leaves the
  // count as its one fault.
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

TEST(StoredOrigin, OneOriginsFileReadsBackAndIsNamedForItsOrigin) {
  for (const auto& [origin, entries] : kSaved) {
    const std::string text = serializeStoredOrigin(origin, entries);
    // storedOriginBytes states the length of the serialized text, and a difference of one byte
    // fails here: a size set against a limit has to be that of the file.
    EXPECT_EQ(storedOriginBytes(origin, entries), text.size()) << origin;
    const Result<StoredOrigin> parsed = parseStoredOrigin(text, kDomain);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->origin, origin);
    EXPECT_EQ(parsed->entries, entries);
  }
  EXPECT_EQ(storedOriginFileName("https://admin.helmark.test"), "https_admin.helmark.test.json");
  EXPECT_EQ(storedOriginFileName("https://helmark.test:8443"), "https_helmark.test_8443.json");
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no version", R"({"origin":"https://helmark.test","entries":{}})", "not a version 1 store"},
      {"foreign origin", R"({"version":1,"origin":"https://other.test","entries":{}})", "an origin is not trusted"},
      {"no entries", R"({"version":1,"origin":"https://helmark.test"})", "no entries"},
      {"value not text", R"({"version":1,"origin":"https://helmark.test","entries":{"k":1}})", "an entry is not text"},
      {"over the quota",
       R"({"version":1,"origin":"https://helmark.test","entries":{"k":")" + std::string(kStorageQuotaBytes / 2, 'v') +
           R"("}})",
       "entries exceed the quota"},
  };
  for (const auto& c : cases) {
    const Result<StoredOrigin> result = parseStoredOrigin(c.text, kDomain);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

TEST(StorageStoreFolder, SavesForTheUserOnlyAndLoadsWhatItSaved) {
  StoreFixture store;
  EXPECT_TRUE(store.store.load().empty());  // no store yet
  ASSERT_TRUE(store.store.save(kSaved, {}));
#ifndef _WIN32  // on Windows the files take the access rights of the profile folder
  // Masking with perms::all drops the set-user, set-group and sticky bits, so the comparison is
  // about access alone: 0700 for the folder and 0600 for each file.
  EXPECT_EQ(fs::status(store.store.folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  for (const std::string& name : kSavedFiles) {
    EXPECT_EQ(fs::status(store.store.folder() / name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
#endif
  EXPECT_EQ(store.store.load(), kSaved);
  EXPECT_EQ(store.files(), kSavedFiles);
  EXPECT_TRUE(store.log.empty());
}

TEST(StorageStoreFolder, WritesOnlyTheOriginsThatChangedAndRemovesTheGone) {
  StoreFixture store;
  ASSERT_TRUE(store.store.save(kSaved, {}));
  // A file no write of this store made: it stays as long as its origin is unchanged.
  const fs::path other = store.store.folder() / "https_helmark.test_8443.json";
  const std::string marked = serializeStoredOrigin("https://helmark.test:8443", {{"marked", "1"}});
  // The mark shows whether save rewrites this file. changed and kSaved agree on its origin, so the
  // mark must survive although neither of them contains it.
  writeFile(other, marked);

  StoredOrigins changed = kSaved;
  changed["https://admin.helmark.test"]["token"] = "t-2";
  ASSERT_TRUE(store.store.save(changed, kSaved));
  EXPECT_EQ(readFile(other), marked);
  EXPECT_EQ(readFile(store.store.folder() / "https_admin.helmark.test.json"),
            serializeStoredOrigin("https://admin.helmark.test", changed["https://admin.helmark.test"]));

  StoredOrigins signedOut = changed;
  // Removal follows from the difference between the two arguments: the origin is in changed but
  // not in signedOut, so its file goes, marked content and all.
  signedOut.erase("https://helmark.test:8443");
  ASSERT_TRUE(store.store.save(signedOut, changed));
  EXPECT_EQ(store.files(), std::vector<std::string>{"https_admin.helmark.test.json"});
  EXPECT_EQ(store.store.load(), signedOut);
}

TEST(StorageStoreFolder, SetsABadFileAsideWithOneLineThatNamesNoValueAndLoadsTheRest) {
  const std::string admin = "https://admin.helmark.test";
  const std::string otherFile = "https_helmark.test_8443.json";
  const std::string full = serializeStoredOrigin("https://helmark.test:8443", {{"k", "secret-value"}});
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  // Each text is put under the file name of the 8443 origin. The last is a valid file of the admin
  // origin; taken by its content it could replace the admin's real entries, so the name and the
  // origin inside must agree. All four contain the word "secret", which must not reach the log.
  const std::vector<Case> cases = {
      {"corrupt", R"({"version":1,"origin":"https://helmark.test:8443","entries":{"k":"secret-value")",
       "not valid JSON"},
      {"truncated", full.substr(0, full.size() - 3), "not valid JSON"},
      {"not ours", R"({"version":1,"origin":"https://other.test","entries":{"k":"secret-value"}})",
       "an origin is not trusted"},
      {"another origin's", serializeStoredOrigin(admin, {{"token", "secret-token"}}), "named for another origin"},
  };
  for (const auto& c : cases) {
    StoreFixture store;
    ASSERT_TRUE(store.store.save(kSaved, {}));
    writeFile(store.store.folder() / otherFile, c.text);
    EXPECT_EQ(store.store.load(), (StoredOrigins{{admin, kSaved.at(admin)}})) << c.name;
    ASSERT_EQ(store.log.size(), 1u) << c.name;
    EXPECT_NE(store.log[0].find(c.reason), std::string::npos) << c.name << ": " << store.log[0];
    EXPECT_EQ(store.log[0].find("secret"), std::string::npos) << c.name;
    EXPECT_EQ(store.files(), (std::vector<std::string>{"https_admin.helmark.test.json", otherFile + ".bad"})) << c.name;
    EXPECT_EQ(readFile(store.store.folder() / (otherFile + ".bad")), c.text) << c.name;
    // The next save of that origin starts its file afresh.
    EXPECT_TRUE(store.store.save(kSaved, {{admin, kSaved.at(admin)}})) << c.name;
    // That save was told that just the admin origin had been saved before, which is what load
    // returned, so the 8443 origin counted as new and was written.
    EXPECT_EQ(store.store.load(), kSaved) << c.name;
  }

  StoreFixture oversized;
  fs::create_directories(oversized.store.folder());
  {
    // The unnamed stream closes at the end of its statement, so the resize works on a finished
    // file. One byte over the bound must be refused for its size, even though the content is no
    // valid JSON either.
    std::ofstream(oversized.store.folder() / otherFile) << "{";
    fs::resize_file(oversized.store.folder() / otherFile, kMaxStorageReportBytes + 1);
  }
  EXPECT_TRUE(oversized.store.load().empty());
  ASSERT_EQ(oversized.log.size(), 1u);
  EXPECT_NE(oversized.log[0].find("too large"), std::string::npos) << oversized.log[0];

  // More origins than a store holds: the files past the bound are set aside.
  StoreFixture crowded;
  StoredOrigins many;
  for (std::size_t i = 0; i <= kMaxStoredOrigins; ++i) {
    many["https://s" + std::to_string(100 + i) + ".helmark.test"] = {{"k", "v"}};
  }
  // save does not enforce the bound: one origin more than kMaxStoredOrigins is written, and load
  // then leaves one out and logs one line.
  ASSERT_TRUE(crowded.store.save(many, {}));
  EXPECT_EQ(crowded.store.load().size(), kMaxStoredOrigins);
  ASSERT_EQ(crowded.log.size(), 1u);
  EXPECT_NE(crowded.log[0].find("too many origins"), std::string::npos) << crowded.log[0];
}

TEST(StorageStoreFolder, MovesTheSingleFileOfEarlierVersionsIntoTheFolder) {
  StoreFixture store;
  writeFile(store.singleFile, serializeStorageStore(kSaved));
  EXPECT_EQ(store.store.load(), kSaved);
  EXPECT_EQ(store.files(), kSavedFiles);
  EXPECT_FALSE(fs::exists(store.singleFile));
  ASSERT_EQ(store.log.size(), 1u);
  EXPECT_NE(store.log[0].find("moved"), std::string::npos) << store.log[0];

  // A file an origin already has in the folder is newer than the single file.
  StoreFixture later;
  const StoredOrigins newer = {{"https://admin.helmark.test", {{"token", "t-2"}}}};
  ASSERT_TRUE(later.store.save(newer, {}));
  writeFile(later.singleFile, serializeStorageStore(kSaved));
  // The folder wins for the whole origin: the expected admin entries are the newer token alone,
  // while the 8443 origin, which has no file in the folder yet, comes from the single file.
  StoredOrigins expected = kSaved;
  expected["https://admin.helmark.test"] = {{"token", "t-2"}};
  EXPECT_EQ(later.store.load(), expected);
  EXPECT_FALSE(fs::exists(later.singleFile));

  // A bad single file is set aside where it is; the folder loads as it is.
  StoreFixture bad;
  writeFile(bad.singleFile, "{\"version\":1,\"origins\":{\"https://helmark.test\":{\"k\":\"secret-value\"");
  EXPECT_TRUE(bad.store.load().empty());
  ASSERT_EQ(bad.log.size(), 1u);
  EXPECT_NE(bad.log[0].find("not valid JSON"), std::string::npos) << bad.log[0];
  EXPECT_TRUE(fs::exists(bad.directory / "local-storage.json.bad"));
  EXPECT_FALSE(fs::exists(bad.singleFile));
}

TEST(StorageStoreFolder, LoadsOneOriginAlone) {
  const std::string admin = "https://admin.helmark.test";
  StoreFixture store;
  ASSERT_TRUE(store.store.save(kSaved, {}));
  // The result is a map holding the one origin, not its bare entries; an origin without a file
  // gives an empty map rather than an error.
  EXPECT_EQ(store.store.loadOrigin(admin), (StoredOrigins{{admin, kSaved.at(admin)}}));
  EXPECT_TRUE(store.store.loadOrigin("https://none.helmark.test").empty());
  EXPECT_TRUE(store.store.loadOrigin("").empty());  // no back office in the settings' trust

  // From an earlier version's single file, which it moves first.
  StoreFixture earlier;
  writeFile(earlier.singleFile, serializeStorageStore(kSaved));
  EXPECT_EQ(earlier.store.loadOrigin(admin), (StoredOrigins{{admin, kSaved.at(admin)}}));
  // Asking for one origin still moves all of them into the folder, so none is lost when the single
  // file goes.
  EXPECT_EQ(earlier.files(), kSavedFiles);
  EXPECT_EQ(earlier.store.load(), kSaved);
}

TEST(StorageStoreFolder, ARefusedWriteNamesTheSystemsReason) {
  StoreFixture store;
  // The profile directory's place is taken by a file: no folder can be made.
  writeFile(store.directory / "profile", "");
  StorageStoreFolder blocked(store.directory / "profile" / "local-storage", store.directory / "none.json", kDomain,
                             [](const std::string&) {});
  // Making a folder below a regular file fails with ENOTDIR on POSIX and ERROR_PATH_NOT_FOUND on
  // Windows, and refused has to carry that system message word for word. The log callback discards
  // its lines, as this test looks at the result alone.
  const StoreSave refused = blocked.save(kSaved, {});
  EXPECT_FALSE(refused);
#ifdef _WIN32
  EXPECT_EQ(refused.refused, std::system_category().message(ERROR_PATH_NOT_FOUND));
#else
  EXPECT_EQ(refused.refused, std::generic_category().message(ENOTDIR));
#endif
}

TEST(StorageStoreFolder, LoadRemovesWhatAKilledWriterLeftBehind) {
  StoreFixture store;
  ASSERT_TRUE(store.store.save(kSaved, {}));
  const std::string full = serializeStoredOrigin("https://admin.helmark.test", kSaved.at("https://admin.helmark.test"));
  // The leftover has a store file's full name plus a dot and six characters, and holds ten
  // characters of text. load deletes it without a log line instead of setting it aside as .bad;
  // other-file lacks that form and stays. The single file's leftover goes as well, though there is
  // no single file here.
  writeFile(store.store.folder() / "https_admin.helmark.test.json.Ab12Cd", full.substr(0, 10));
  writeFile(store.store.folder() / "other-file", "kept");
  writeFile(store.singleFile.string() + ".Xy34Zw", "{");
  EXPECT_EQ(store.store.load(), kSaved);
  std::vector<std::string> expected = kSavedFiles;
  expected.push_back("other-file");
  EXPECT_EQ(store.files(), expected);
  EXPECT_EQ(filesIn(store.directory), (std::vector<std::string>{"local-storage"}));
  EXPECT_TRUE(store.log.empty());
}

namespace {

// A company origin on the longest kind of host: four labels before the
// company domain, 250 characters in all.
const std::string kLongHostOrigin = "https://" + std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                    std::string(63, 'c') + "." + std::string(45, 'd') + ".helmark.test:8443";

// The name every earlier version gave an origin's file, however long.
std::string longNameTestEarlierName(const std::string& origin) {
  std::string name = "https_" + origin.substr(std::string_view("https://").size());
  std::replace(name.begin(), name.end(), ':', '_');
  return name + ".json";
}

}  // namespace

TEST(StoredOriginFileName, FitsEveryValidOriginAndKeepsTheNamesThatFitAlready) {
  struct Case {
    std::string origin;
    std::string name;
  };
  // With 94 letters the name is 6 + 94 + 13 + 5 = 118 characters and stays whole. The long host's
  // would be 6 + 250 + 5 + 5 = 266, over the 255 bytes common file systems allow; its expected
  // name keeps the start, then a tilde and 16 hex digits: 6 + 63 + 1 + 28 + 1 + 16 + 5 = 120.
  const std::vector<Case> cases = {
      {"https://admin.helmark.test", "https_admin.helmark.test.json"},
      {"https://helmark.test:8443", "https_helmark.test_8443.json"},
      {"https://" + std::string(94, 'x') + ".helmark.test", "https_" + std::string(94, 'x') + ".helmark.test.json"},
      {kLongHostOrigin, "https_" + std::string(63, 'a') + "." + std::string(28, 'b') + "~1a2aac2d5c7644b3.json"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(storedOriginFileName(c.origin), c.name) << c.origin;
    EXPECT_LE(storedOriginFileName(c.origin).size(), kMaxStoredOriginFileName) << c.origin;
  }
  // Long origins that differ only past the cut get names of their own.
  const std::string other = kLongHostOrigin.substr(0, kLongHostOrigin.size() - 1) + "4";
  // The two differ in the port's last digit alone, so the kept letters are the same and the digits
  // after the tilde must tell them apart; otherwise one origin's file would replace the other's.
  EXPECT_NE(storedOriginFileName(other), storedOriginFileName(kLongHostOrigin));
  EXPECT_EQ(storedOriginFileName(other).size(), kMaxStoredOriginFileName);
}

TEST(StorageStoreFolder, KeepsAnOriginOnTheLongestHostAndReadsItAgain) {
  StoreFixture store;
  StoredOrigins origins = kSaved;
  // The cut name no longer spells out the origin, so load has to take it from the text inside the
  // file.
  origins[kLongHostOrigin] = {{"token", "long-1"}};
  ASSERT_TRUE(store.store.save(origins, {}));
  EXPECT_EQ(store.store.load(), origins);
  EXPECT_EQ(store.store.loadOrigin(kLongHostOrigin), (StoredOrigins{{kLongHostOrigin, {{"token", "long-1"}}}}));
  EXPECT_TRUE(store.log.empty());
}

TEST(StorageStoreFolder, ReadsTheFilesEarlierVersionsNamedAndRenamesThem) {
  // A host long enough for a name past today's bound, short enough for the
  // file system: earlier versions wrote it so.
  const std::string origin = "https://" + std::string(120, 'e') + ".helmark.test";
  // This gives 6 + 120 + 13 + 5 = 144 characters, which is over the bound yet under 255, so a file
  // of this name can exist.
  const std::string earlierName = longNameTestEarlierName(origin);
  ASSERT_GT(earlierName.size(), kMaxStoredOriginFileName);
  const StorageEntries entries = {{"token", "kept"}};

  StoreFixture whole;
  fs::create_directories(whole.store.folder());
  writeFile(whole.store.folder() / earlierName, serializeStoredOrigin(origin, entries));
  // load has to accept the older name as the origin's own, not as a file named for another origin,
  // and leave the file under its present name.
  EXPECT_EQ(whole.store.load(), (StoredOrigins{{origin, entries}}));
  EXPECT_EQ(whole.files(), (std::vector<std::string>{storedOriginFileName(origin)}));
  EXPECT_TRUE(whole.log.empty());

  StoreFixture alone;
  fs::create_directories(alone.store.folder());
  writeFile(alone.store.folder() / earlierName, serializeStoredOrigin(origin, entries));
  // The caller gives just the origin, so a file under either name must be found, here too with a
  // rename.
  EXPECT_EQ(alone.store.loadOrigin(origin), (StoredOrigins{{origin, entries}}));
  EXPECT_EQ(alone.files(), (std::vector<std::string>{storedOriginFileName(origin)}));
}

TEST(StorageStoreFolder, OneOriginsRefusedWriteStopsNoOtherOrigin) {
  StoreFixture store;
  // The first origin's file cannot be replaced: its place is a folder.
  const std::string blockedOrigin = "https://a.helmark.test";
  // The inner folder keeps the place from being empty, so it can be neither replaced by a file nor
  // removed as an empty folder.
  fs::create_directories(store.store.folder() / storedOriginFileName(blockedOrigin) / "inside");
  StoredOrigins origins = kSaved;
  origins[blockedOrigin] = {{"token", "blocked"}};
  // The refused origin makes the whole result false, yet the others' files are written. A caller
  // therefore can't take false to mean that nothing was saved; the log line names the origin that
  // failed.
  const StoreSave saved = store.store.save(origins, {});
  EXPECT_FALSE(saved);
  EXPECT_FALSE(saved.refused.empty());
  for (const std::string& name : kSavedFiles) EXPECT_TRUE(fs::is_regular_file(store.store.folder() / name)) << name;
  ASSERT_EQ(store.log.size(), 1u);
  EXPECT_NE(store.log[0].find(blockedOrigin), std::string::npos) << store.log[0];
}
