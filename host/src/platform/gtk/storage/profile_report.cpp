#include "platform/gtk/storage/profile_report.hpp"

#include <utility>

namespace helmark::gtk {
namespace {

constexpr char kProfileUnwritableEvent[] = "helmark://profile-unwritable";

}  // namespace

ProfileReport::ProfileReport(std::filesystem::path directory, HostServices& services)
    : directory_(std::move(directory)), services_(services) {}

void ProfileReport::unwritable(const std::string& why) {
  if (reported_) return;
  reported_ = true;
  g_printerr("profile directory %s cannot be written (%s): sign-ins and site data will not be kept\n",
             directory_.c_str(), why.c_str());
  services_.hold(kProfileUnwritableEvent, {{"reason", why}});
}

void ProfileReport::writable() {
  if (!reported_) return;
  reported_ = false;
  g_printerr("profile directory %s can be written again\n", directory_.c_str());
  services_.hold(kProfileUnwritableEvent, {{"writable", true}});
}

}  // namespace helmark::gtk
