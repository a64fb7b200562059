#pragma once

#include <filesystem>
#include <string>

#include "platform/gtk/bridge/host_services.hpp"

namespace helmark::gtk {

// A profile directory that cannot be written (read-only, full), told once per
// run however often it shows: on standard error, and to the shell as the held
// host event "helmark://profile-unwritable", which the shell shows as a note.
class ProfileReport {
 public:
  ProfileReport(std::filesystem::path directory, HostServices& services);

  void unwritable(const std::string& why);

 private:
  std::filesystem::path directory_;
  HostServices& services_;
  bool reported_ = false;
};

}  // namespace helmark::gtk
