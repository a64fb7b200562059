#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/embedded_asset_set.hpp"
#include "core/handed_download.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/guards/user_actions.hpp"
#include "platform/gtk/notifications/desktop_notifications.hpp"

namespace helmark::gtk {

// Every download of the web view, by the host's rules rather than WebKit's:
//  - only from a trusted back-office origin (or a blob: address of one, or
//    what a trusted document handed over); others are cancelled;
//  - started by the agent (a user action just before, within its budget),
//    or confirmed by the agent in a native prompt naming the file and site;
//  - written under a temporary name of our own in the download folder and
//    moved to the safe form of the suggested name, or its first free
//    numbered form, when complete; never over an existing file, never to a
//    path the page chose; a failed download leaves nothing behind;
//  - the outcome told by a desktop notification of the host's notification
//    service; a click on the one for a saved file opens its folder with the
//    default handler for folders.
class Downloads {
 public:
  // Handles the downloads of `view`, and those its trusted documents hand
  // over (handed_downloads.hpp), from here on until this goes away;
  // `notifications` outlives it.
  Downloads(WebKitWebView* view, std::shared_ptr<UserActions> actions, std::string companyDomain,
            DesktopNotifications& notifications);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  struct State;

 private:
  std::shared_ptr<State> state_;  // each transfer holds it weakly
  SignalConnection started_;
  SignalConnection handedOver_;
};

}  // namespace helmark::gtk
