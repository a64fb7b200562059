#include <gtest/gtest.h>

#include <string>

#include "core/result.hpp"

using namespace helmark;

namespace {

// Reading the side a result does not have is a caller's bug: it throws
// instead of handing out an empty text or a value that is not there. A text
// value stays a value, never taken for the error.
TEST(Result, EachSideIsReadOnlyWhenItIsThere) {
  const Result<std::string> path(std::string("/tmp/report.txt"));
  const Result<std::string> refused = Failure("no room");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, "/tmp/report.txt");
  EXPECT_THROW((void)path.error(), BadResultAccess);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no room");
  EXPECT_THROW((void)refused.value(), BadResultAccess);
  EXPECT_THROW((void)refused->size(), BadResultAccess);

  const Result<void> done;
  const Result<void> failed = Failure("no thread");
  EXPECT_TRUE(done);
  EXPECT_THROW((void)done.error(), BadResultAccess);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no thread");
}

}  // namespace
