/*
 * Checks the sizing and trimming that keep a set of origins under a byte limit. One test holds
 * storeTextBytes to the summed length of the texts serializeStoredOrigin really makes. The others
 * give fitStoreWithin a wanted store, the content on disk and a limit, and look at which origins
 * fall back to what the disk holds, the back-office origin being the last to do so.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/local_storage_entries.hpp"
#include "core/local_storage_fit.hpp"

namespace helmark {
namespace {

const std::string kBackOffice = "https://admin.helmark.test";
const std::string kB = "https://b.helmark.test";
const std::string kC = "https://c.helmark.test:8443";

std::string text(std::size_t length) { return std::string(length, 'v'); }

TEST(StoreFit, CountsTheStoresFilesExactly) {
  // The last store mixes multi-byte characters, a quote, a backslash, control characters and an
  // empty key, where the serialized length differs from the character count, so a count that
  // ignores escaping shows up here.
  const std::vector<StoredOrigins> stores = {
      {},
      {{kBackOffice, {}}},
      {{kBackOffice, {{"k", "v"}}}},
      {{kBackOffice, {{"draft", "你好 \U0001F600 \"q\" \\ \n\x01"}, {"", ""}}}, {kC, {{"__proto__", "x"}}}},
  };
  for (const StoredOrigins& store : stores) {
    std::size_t files = 0;
    for (const auto& [origin, entries] : store) files += serializeStoredOrigin(origin, entries).size();
    EXPECT_EQ(storeTextBytes(store), files);
  }
}

struct FitCase {
  const char* what;
  StoredOrigins wanted;
  StoredOrigins onDisk;
  std::size_t limit;
  StoredOrigins expected;
  std::vector<std::string> leftOut;
};

TEST(StoreFit, LeavesOutTheLargestGrowthFirstAndTheBackOfficesLast) {
  // At a limit of 2000, kB growing from 100 to 1200 letters fits only without kC: kC's 3000 new
  // letters are the larger growth, so kC goes and kB keeps its 1200.
  const StoredOrigins onDisk = {{kBackOffice, {{"token", "t1"}}}, {kB, {{"k", text(100)}}}};
  const FitCase cases[] = {
      {"a store within the limit is written whole",
       {{kBackOffice, {{"token", "t2"}}}, {kB, {{"k", text(900)}}}},
       onDisk,
       2000,
       {{kBackOffice, {{"token", "t2"}}}, {kB, {{"k", text(900)}}}},
       {}},
      {"another origin's growth is left out, the back office's change is kept",
       {{kBackOffice, {{"token", "t2"}}}, {kB, {{"k", text(5000)}}}},
       onDisk,
       2000,
       {{kBackOffice, {{"token", "t2"}}}, {kB, {{"k", text(100)}}}},
       {kB}},
      {"a new origin that does not fit stays out of the store",
       {{kBackOffice, {{"token", "t2"}}}, {kB, {{"k", text(100)}}}, {kC, {{"k", text(5000)}}}},
       onDisk,
       2000,
       {{kBackOffice, {{"token", "t2"}}}, {kB, {{"k", text(100)}}}},
       {kC}},
      {"the largest growth goes first; what fits then stays",
       {{kBackOffice, {{"token", "t1"}}}, {kB, {{"k", text(1200)}}}, {kC, {{"k", text(3000)}}}},
       onDisk,
       2000,
       {{kBackOffice, {{"token", "t1"}}}, {kB, {{"k", text(1200)}}}},
       {kC}},
      {"the back office's own growth goes when nothing else is left to leave out",
       {{kBackOffice, {{"token", text(5000)}}}, {kB, {}}},
       onDisk,
       2000,
       {{kBackOffice, {{"token", "t1"}}}, {kB, {}}},
       {kBackOffice}},
      {"a shrinking origin keeps its change while a growing one is left out",
       {{kBackOffice, {{"token", "t1"}}}, {kB, {{"k", text(10)}}}, {kC, {{"k", text(5000)}}}},
       onDisk,
       2000,
       {{kBackOffice, {{"token", "t1"}}}, {kB, {{"k", text(10)}}}},
       {kC}},
  };
  for (const FitCase& c : cases) {
    const auto fitted = fitStoreWithin(c.wanted, c.onDisk, kBackOffice, c.limit);
    ASSERT_TRUE(fitted) << c.what;
    EXPECT_EQ(fitted->origins, c.expected) << c.what;
    EXPECT_EQ(fitted->leftOut, c.leftOut) << c.what;
    EXPECT_LE(serializeStorageStore(fitted->origins).size(), c.limit) << c.what;
  }
}

TEST(StoreFit, FindsNoneWhenEvenTheFilesOwnContentIsTooLarge) {
  // Falling back from 3001 to the 3000 letters on disk still exceeds 2000, and there is no other
  // origin to leave out, so the result is empty.
  const StoredOrigins onDisk = {{kBackOffice, {{"k", text(3000)}}}};
  EXPECT_FALSE(fitStoreWithin({{kBackOffice, {{"k", text(3001)}}}}, onDisk, kBackOffice, 2000));
}

}  // namespace
}  // namespace helmark
