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

void makeTreePrivate(const std::filesystem::path& folder) {
  struct stat top {};
  if (lstat(folder.c_str(), &top) != 0 || !S_ISDIR(top.st_mode) || top.st_uid != getuid()) return;
  if ((top.st_mode & 07777) != kPrivateFolder) g_chmod(folder.c_str(), kPrivateFolder);
  std::error_code error;
  std::filesystem::recursive_directory_iterator entries(
      folder, std::filesystem::directory_options::skip_permission_denied, error);
  for (; !error && entries != std::filesystem::recursive_directory_iterator(); entries.increment(error)) {
    const std::filesystem::path& entry = entries->path();
    struct stat status {};
    if (lstat(entry.c_str(), &status) != 0 || status.st_uid != getuid()) continue;
    if (S_ISDIR(status.st_mode) && (status.st_mode & 07777) != kPrivateFolder) g_chmod(entry.c_str(), kPrivateFolder);
    if (S_ISREG(status.st_mode)) tightenFile(entry);
  }
}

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
  // Everything below, the host's and the engine's alike: the kept storage, its
  // lock, the engine's salt, the cookie database and its journals.
  makeTreePrivate(data);
  makeTreePrivate(cache);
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
