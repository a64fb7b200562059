/*
 * Finds or creates the download folder, reserves an empty file there under a temporary name, and
 * later gives the finished file its final name. The steps share no state: the caller carries the
 * folder and the temporary path from one to the next. Both file steps let the file system decide
 * whether a name is free and try another name on EEXIST, so no separate existence check can go
 * stale.
 */
#include "platform/gtk/downloads/download_folder.hpp"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/download_names.hpp"

namespace helmark::gtk {
namespace {

constexpr int kReserveAttempts = 100;

std::string joined(const std::string& folder, const std::string& name) {
  g_autofree gchar* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
  return path;
}

// rename that fails with EEXIST instead of replacing; link + unlink where the
// file system has no RENAME_NOREPLACE.
int renameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // These errors mean the flag or the call is unsupported; others, EEXIST among them, go to the
  // caller. link also fails with EEXIST on a taken name, so both routes report it alike.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  if (link(from, to) != 0) return -1;
  unlink(from);
  return 0;
}

}  // namespace

Result<std::string> downloadFolder() {
  const char* home = g_get_home_dir();
  const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string folder;
  if (configured && *configured) {
    g_autofree gchar* canonicalHome = g_canonicalize_filename(home, nullptr);
    g_autofree gchar* canonicalConfigured = g_canonicalize_filename(configured, nullptr);
    if (g_strcmp0(canonicalHome, canonicalConfigured) != 0) folder = configured;
  }
  if (folder.empty()) folder = joined(home, "Downloads");
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    return Failure("cannot create " + folder + ": " + std::strerror(errno));
  }
  return folder;
}

Result<std::string> reserveTemporaryFile(const std::string& folder, const std::string& name) {
  for (int attempt = 0; attempt < kReserveAttempts; ++attempt) {
    // "report.txt" becomes, for example, "report.txt.0a1b2c3d.part".
    g_autofree gchar* suffix = g_strdup_printf(".%08x.part", g_random_int());
    const std::string path = joined(folder, name + suffix);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    // Only a taken name is worth another try; a missing permission or a full disk would fail each
    // time.
    if (errno != EEXIST) return Failure("cannot create a file in " + folder + ": " + std::strerror(errno));
  }
  return Failure("no free temporary name in " + folder);
}

Result<std::string> moveIntoPlace(const std::string& temporary, const std::string& folder, const std::string& name) {
  for (unsigned number = 0; number < kNumberedDownloadNames; ++number) {
    const std::string path = joined(folder, numberedDownloadName(name, number));
    if (renameNoReplace(temporary.c_str(), path.c_str()) == 0) return path;
    if (errno != EEXIST) return Failure(std::string("cannot move the download into place: ") + std::strerror(errno));
  }
  return Failure("no free name for " + name);
}

}  // namespace helmark::gtk
