#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/local_storage_folder.hpp"
#include "platform/gtk/storage/store_lock.hpp"
#include "platform/gtk/storage/store_write.hpp"
#include "temporary_directory.hpp"

namespace helmark::gtk {
namespace {

const std::string kBackOffice = "https://admin.helmark.test";
const std::string kOther = "https://files.helmark.test";

// A store with a small size limit, and its lock, in a fresh folder.
struct SmallStore {
  TemporaryDirectory folder{"helmark-store-write"};
  StorageStoreFolder file{folder.path() / "local-storage", folder.path() / "local-storage.json", "helmark.test",
                          [](const std::string&) {}, 4096};
  StoreLock lock{folder.path() / "local-storage.lock"};

  StoreWriteOutcome write(const StoredOrigins& mine, const StoredOrigins& base) {
    return writeStore(file, lock, {mine, base, std::nullopt, stampOf(file.folder()), kBackOffice});
  }
};

TEST(StoreWrite, OverTheSizeLimitWritesTheChangesThatFitTheBackOfficesFirst) {
  SmallStore store;
  const StoredOrigins before = {{kBackOffice, {{"token", "t1"}}}, {kOther, {{"cache", "small"}}}};
  ASSERT_TRUE(store.write(before, {}).saved);

  // One origin's cache outgrows the store while the back office signs in anew.
  const StoredOrigins mine = {{kBackOffice, {{"token", "t2"}}}, {kOther, {{"cache", std::string(8000, 'x')}}}};
  const StoreWriteOutcome outcome = store.write(mine, before);
  EXPECT_TRUE(outcome.saved);
  const StoredOrigins expected = {{kBackOffice, {{"token", "t2"}}}, {kOther, {{"cache", "small"}}}};
  ASSERT_TRUE(outcome.kept);
  EXPECT_EQ(*outcome.kept, expected);
  EXPECT_EQ(outcome.leftOut, std::vector<std::string>{kOther});
  EXPECT_EQ(store.file.load(), expected);
}

TEST(StoreWrite, AGrowthThatCannotFitIsLeftOutAndTheFileKeepsWhatItHad) {
  SmallStore store;
  const StoredOrigins before = {{kBackOffice, {{"token", std::string(4000, 't')}}}};
  ASSERT_TRUE(store.write(before, {}).saved);

  const StoredOrigins mine = {{kBackOffice, {{"token", std::string(4200, 'u')}}}};
  const StoreWriteOutcome outcome = store.write(mine, before);
  ASSERT_TRUE(outcome.kept);
  EXPECT_EQ(*outcome.kept, before);
  EXPECT_EQ(outcome.leftOut, std::vector<std::string>{kBackOffice});
  EXPECT_EQ(store.file.load(), before);
}

}  // namespace
}  // namespace helmark::gtk
