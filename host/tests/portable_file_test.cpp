#include "core/portable_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temporary_directory.hpp"

using namespace helmark;
namespace fs = std::filesystem;

namespace {

std::string readWholeFile(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(pathText(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFileContents, WritesANewFileAndReplacesAnOldOneWithNothingLeftBeside) {
  TemporaryDirectory folder("helmark-replace");
  const fs::path file = folder.path() / "store.json";
  const std::string large(3 * 1024 * 1024 + 7, 'x');
  for (const std::string& contents : {std::string("first"), large, std::string(), std::string("a\0b\r\n", 5)}) {
    EXPECT_FALSE(replaceFileContents(file, contents));
    EXPECT_EQ(readWholeFile(file), contents);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"store.json"});
  }
}

TEST(ReplaceFileContents, AFileNamedInAnyScriptIsWrittenWhereItsNameSays) {
  TemporaryDirectory folder("helmark-replace");
  const std::string name = "客服 报表 \xC3\xA9.json";
  const fs::path file = folder.path() / fs::path(std::u8string(name.begin(), name.end()));
  EXPECT_FALSE(replaceFileContents(file, "你好"));
  EXPECT_EQ(readWholeFile(file), "你好");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{name});
  EXPECT_EQ(pathText(file.filename()), name);
}

TEST(ReplaceFileContents, AFolderThatIsNotThereIsTheSystemsErrorAndLeavesNothing) {
  TemporaryDirectory folder("helmark-replace");
  const std::error_code error = replaceFileContents(folder.path() / "missing" / "store.json", "text");
  EXPECT_TRUE(error);
  EXPECT_FALSE(error.message().empty());
  EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(ReplaceFileContents, KnowsTheNamesOfItsOwnLeftovers) {
  struct Case {
    const char* name;
    bool leftover;
  };
  const std::vector<Case> cases = {
      {"store.json.Ab12Cd", true},  {"store.json.XXXXXX", true},   {"store.json", false},
      {"store.json.bad", false},    {"store.json.Ab12Cde", false}, {"store.jsonxAb12Cd", false},
      {"other.json.Ab12Cd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isReplacementLeftover(c.name, "store.json"), c.leftover) << c.name;
}

}  // namespace
