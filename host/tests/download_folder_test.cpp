// The download folder and the file operations of a download, on a real file
// system under a temporary home.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/gtk/downloads/download_folder.hpp"

using helmark::Result;
using namespace helmark::gtk;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class DownloadFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autofree gchar* made = g_dir_make_tmp("helmark-downloads-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    root_ = made;
    home_ = root_ + "/home";
    config_ = root_ + "/config";
    g_mkdir_with_parents(home_.c_str(), 0700);
    g_mkdir_with_parents(config_.c_str(), 0700);
    g_setenv("HOME", home_.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", config_.c_str(), TRUE);
  }
  void TearDown() override {
    g_autofree gchar* quoted = g_shell_quote(root_.c_str());
    const std::string command = "rm -rf " + std::string(quoted);
    ASSERT_EQ(system(command.c_str()), 0);
  }
  // The folder for a user-dirs line ("" for no file at all).
  std::string folderFor(const std::string& userDirs) {
    if (!userDirs.empty()) writeFile(config_ + "/user-dirs.dirs", userDirs + "\n");
    g_reload_user_special_dirs_cache();
    const Result<std::string> folder = downloadFolder();
    EXPECT_TRUE(folder) << folder.error();
    return folder ? *folder : std::string();
  }

  std::string root_, home_, config_;
};

TEST_F(DownloadFolderTest, TheXdgFolderOrDownloadsInTheHomeCreatedWhenMissing) {
  // GLib reads HOME once per process: this test must be the first to ask
  // (each test runs in a process of its own under ctest).
  ASSERT_EQ(std::string(g_get_home_dir()), home_);
  struct Case {
    const char* what;
    std::string userDirs;
    std::string expected;
  };
  const Case cases[] = {
      {"set", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"", home_ + "/下载"},
      {"set to the home itself", "XDG_DOWNLOAD_DIR=\"$HOME/\"", home_ + "/Downloads"},
      {"not set", "XDG_MUSIC_DIR=\"$HOME/Music\"", home_ + "/Downloads"},
  };
  for (const auto& c : cases) {
    const std::string folder = folderFor(c.userDirs);
    EXPECT_EQ(folder, c.expected) << c.what;
    EXPECT_TRUE(g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) << c.what;
  }
}

TEST_F(DownloadFolderTest, TemporaryFilesAreNewAndOurOwn) {
  const auto first = reserveTemporaryFile(home_, "report.txt");
  const auto second = reserveTemporaryFile(home_, "report.txt");
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(*first, *second);
  for (const auto& path : {*first, *second}) {
    EXPECT_TRUE(g_str_has_prefix(path.c_str(), (home_ + "/report.txt.").c_str())) << path;
    EXPECT_TRUE(g_str_has_suffix(path.c_str(), ".part")) << path;
    EXPECT_EQ(readFile(path), "");
  }
  const auto missing = reserveTemporaryFile(home_ + "/missing", "report.txt");
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().empty());
}

TEST_F(DownloadFolderTest, MovingIntoPlaceNeverReplacesAFile) {
  writeFile(home_ + "/report.txt", "mine");
  writeFile(home_ + "/report (1).txt", "mine too");
  for (const char* expected : {"report (2).txt", "report (3).txt"}) {
    const auto temporary = reserveTemporaryFile(home_, "report.txt");
    ASSERT_TRUE(temporary) << temporary.error();
    writeFile(*temporary, "downloaded");
    const auto saved = moveIntoPlace(*temporary, home_, "report.txt");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(*saved, home_ + "/" + expected);
    EXPECT_EQ(readFile(*saved), "downloaded");
    EXPECT_FALSE(g_file_test(temporary->c_str(), G_FILE_TEST_EXISTS));
  }
  EXPECT_EQ(readFile(home_ + "/report.txt"), "mine");
  EXPECT_EQ(readFile(home_ + "/report (1).txt"), "mine too");
  // A temporary file that is gone: an error, and nothing is made.
  EXPECT_FALSE(moveIntoPlace(home_ + "/gone.part", home_, "gone.txt").has_value());
  EXPECT_FALSE(g_file_test((home_ + "/gone.txt").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
