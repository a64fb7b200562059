#pragma once

#include <filesystem>

namespace helmark::gtk {

// An exclusive lock between programs on one profile, held while one of them
// reads and writes the kept store, so that neither writes over the other's
// save unseen. A lock file that cannot be made locks nothing: the store's own
// write then fails and says why. For std::lock_guard.
class StoreLock {
 public:
  explicit StoreLock(const std::filesystem::path& path);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // Waits until the other program has finished its save.
  void lock();
  void unlock();

 private:
  int fd_ = -1;
};

}  // namespace helmark::gtk
