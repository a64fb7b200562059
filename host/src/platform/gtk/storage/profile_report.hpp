#pragma once

#include <filesystem>
#include <string>

#include "platform/gtk/bridge/host_services.hpp"

namespace helmark::gtk {

// A profile directory that cannot be written (read-only, full), told once
// however often it shows: on standard error, and to the shell as the held
// host event "helmark://profile-unwritable", which the shell shows as a note.
// Once a write succeeds again (space was freed) the note goes: the event is
// held anew as writable, and a later failure is told again.
class ProfileReport {
 public:
  ProfileReport(std::filesystem::path directory, HostServices& services);

  void unwritable(const std::string& why);
  void writable();

 private:
  std::filesystem::path directory_;
  HostServices& services_;
  bool reported_ = false;
};

}  // namespace helmark::gtk
