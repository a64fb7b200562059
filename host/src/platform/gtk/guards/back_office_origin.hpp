#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// The origin of the document that the shell page's own frame holds now, as
// far as the company's trust rule goes: "https://host[:port]" of a trusted
// document, empty before the first document and while the frame holds any
// other. Told by a script of the host's own world at the start of each
// committed document, so a navigation that never commits (a 204, a refused
// one) and the frames inside the back office change nothing.
class BackOfficeOrigin {
 public:
  BackOfficeOrigin(WebKitWebView* view, std::string companyDomain);
  BackOfficeOrigin(const BackOfficeOrigin&) = delete;
  BackOfficeOrigin& operator=(const BackOfficeOrigin&) = delete;

  const std::string& current() const { return current_; }

 private:
  std::string companyDomain_;
  std::string current_;
  SignalConnection reports_;
};

}  // namespace helmark::gtk
