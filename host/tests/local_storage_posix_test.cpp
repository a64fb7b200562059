/*
 * Checks that a save the system stops midway is reported as refused and leaves the earlier file
 * unchanged, with no leftover file and no stored value in the log.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "store_fixture.hpp"

using namespace helmark;
using namespace store_fixture;

TEST(StorageStoreFolder, AWriteCutShortLeavesThePreviousFile) {
  StoreFixture store;
  ASSERT_TRUE(store.store.save(kSaved, {}));
  const std::filesystem::path admin = store.store.folder() / "https_admin.helmark.test.json";
  const std::string previous = readFile(admin);

  // The file size limit cuts the next write short, as a full disk would.
  StoredOrigins larger = kSaved;
  larger["https://admin.helmark.test"]["draft"] = std::string(64 * 1024, 'x');
  // Past the limit the kernel sends SIGXFSZ, which ends the process by default; ignored, the write
  // fails with an error instead.
  auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  rlimit reduced = limit;
  // Lowering just the soft limit, to far less than the draft's 65536 letters, lets the test raise
  // it again.
  reduced.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &reduced), 0);
  const StoreSave saved = store.store.save(larger, kSaved);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_FALSE(saved.refused.empty());  // the file system refused it
  ASSERT_EQ(store.log.size(), 1u);
  EXPECT_EQ(store.log[0].find("xxxx"), std::string::npos);
  EXPECT_EQ(readFile(admin), previous);
  EXPECT_EQ(store.store.load(), kSaved);
  EXPECT_EQ(store.files(), kSavedFiles);
}
