#include "platform/gtk/storage/profile_directory.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace helmark::gtk {

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;

// Creates the folder and its parents, the folder itself as `mode`; an existing
// one of the user's is brought to `mode`. Failures are left to the writes that
// follow, which report them.
void makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (g_mkdir(folder.c_str(), kPrivateFolder) != 0 && errno != EEXIST) return;
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()) return;
  if ((status.st_mode & 07777) != kPrivateFolder) g_chmod(folder.c_str(), kPrivateFolder);
}

void tightenFile(const std::filesystem::path& file) {
  struct stat status {};
  if (lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != getuid()) return;
  if ((status.st_mode & 07777 & ~kPrivateFile) != 0) g_chmod(file.c_str(), kPrivateFile);
}

// Writes the whole buffer; false with errno set when the file system refuses.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::filesystem::path profileDirectory(const std::string& identifier) {
  return std::filesystem::path(g_get_user_data_dir()) / identifier;
}

std::filesystem::path profileCacheDirectory(const std::string& identifier) {
  return std::filesystem::path(g_get_user_cache_dir()) / identifier;
}

void makeProfilePrivate(const std::string& identifier) {
  const std::filesystem::path data = profileDirectory(identifier);
  const std::filesystem::path cache = profileCacheDirectory(identifier);
  for (const auto& folder : {data, data / "webview", cache, cache / "webview"}) makePrivateFolder(folder);
  for (const char* name : {"cookies.sqlite", "cookies.sqlite-wal", "cookies.sqlite-shm", "cookies.sqlite-journal"}) {
    tightenFile(data / name);
  }
}

void makePrivateFile(const std::filesystem::path& file) {
  const int fd = g_open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile);
  if (fd >= 0) {
    close(fd);
    return;
  }
  tightenFile(file);
}

Result<void> checkProfileWritable(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return Failure(error.message());
  const std::string probe = (directory / ".write-test-XXXXXX").string();
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back('\0');
  const int fd = g_mkstemp(name.data());
  if (fd < 0) return Failure(g_strerror(errno));
  static constexpr std::array<char, 4096> kBlock{};
  const bool written = writeAll(fd, kBlock.data(), kBlock.size()) && fsync(fd) == 0;
  const int writeError = errno;
  close(fd);
  g_unlink(name.data());
  if (!written) return Failure(g_strerror(writeError));
  return {};
}

}  // namespace helmark::gtk
