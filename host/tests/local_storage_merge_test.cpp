/*
 * Checks the three-way merge that lets two programs save to one profile. mergeStoredOrigins
 * compares mine with base to find what this program added, changed or removed, and applies just
 * those keys to onDisk, so the other program's keys survive. The last test takes onDisk equal to
 * base, where the result must be mine itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/local_storage_merge.hpp"

namespace helmark {
namespace {

const std::string kAdminOrigin = "https://admin.helmark.test";
const std::string kSiteOrigin = "https://www.helmark.test";

struct MergeCase {
  const char* what;
  StoredOrigins onDisk;
  // The common starting point: a key equal here and in mine counts as unchanged, so onDisk decides
  // its value or its absence.
  StoredOrigins base;
  StoredOrigins mine;
  StoredOrigins expected;
};

TEST(StoredOriginsMerge, TakesOnlyThisProgramsChangesOntoTheFile) {
  // In the last case "kept" is equal in base and mine, so it stays gone from the emptied file,
  // while "changed" went from c to d and is written back alone.
  const MergeCase cases[] = {
      {"nothing changed here: the other program's save stays",
       {{kAdminOrigin, {{"theirs", "1"}, {"shared", "t"}}}},
       {{kAdminOrigin, {{"shared", "s"}}}},
       {{kAdminOrigin, {{"shared", "s"}}}},
       {{kAdminOrigin, {{"theirs", "1"}, {"shared", "t"}}}}},
      {"keys added on both sides are all kept",
       {{kAdminOrigin, {{"theirs", "1"}}}},
       {},
       {{kAdminOrigin, {{"mine", "2"}}}},
       {{kAdminOrigin, {{"theirs", "1"}, {"mine", "2"}}}}},
      {"a key this program changed takes its value",
       {{kAdminOrigin, {{"shared", "t"}}}},
       {{kAdminOrigin, {{"shared", "s"}}}},
       {{kAdminOrigin, {{"shared", "m"}}}},
       {{kAdminOrigin, {{"shared", "m"}}}}},
      {"a key this program removed goes, the others stay",
       {{kAdminOrigin, {{"gone", "g"}, {"theirs", "1"}}}},
       {{kAdminOrigin, {{"gone", "g"}}}},
       {{kAdminOrigin, {}}},
       {{kAdminOrigin, {{"theirs", "1"}}}}},
      {"an origin this program emptied leaves, unless the other added to it",
       {{kAdminOrigin, {{"token", "t"}}}, {kSiteOrigin, {{"token", "u"}, {"theirs", "1"}}}},
       {{kAdminOrigin, {{"token", "t"}}}, {kSiteOrigin, {{"token", "u"}}}},
       {},
       {{kSiteOrigin, {{"theirs", "1"}}}}},
      {"origins this program never saw stay",
       {{kSiteOrigin, {{"theirs", "1"}}}},
       {},
       {{kAdminOrigin, {{"mine", "2"}}}},
       {{kAdminOrigin, {{"mine", "2"}}}, {kSiteOrigin, {{"theirs", "1"}}}}},
      {"a file emptied by the other program takes only this program's changes",
       {},
       {{kAdminOrigin, {{"kept", "k"}, {"changed", "c"}}}},
       {{kAdminOrigin, {{"kept", "k"}, {"changed", "d"}}}},
       {{kAdminOrigin, {{"changed", "d"}}}}},
  };
  for (const MergeCase& c : cases) {
    EXPECT_EQ(mergeStoredOrigins(c.onDisk, c.base, c.mine), c.expected) << c.what;
  }
}

TEST(StoredOriginsMerge, AloneOnTheProfileItSavesItsOwnCopy) {
  // mine changes b to 20, adds d and lacks the whole site origin; each difference, the removal
  // included, has to reach the result.
  const StoredOrigins base = {{kAdminOrigin, {{"a", "1"}, {"b", "2"}}}, {kSiteOrigin, {{"c", "3"}}}};
  const StoredOrigins mine = {{kAdminOrigin, {{"a", "1"}, {"b", "20"}, {"d", "4"}}}};
  EXPECT_EQ(mergeStoredOrigins(base, base, mine), mine);
}

}  // namespace
}  // namespace helmark
