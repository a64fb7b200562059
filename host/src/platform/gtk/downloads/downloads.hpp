#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/embedded_asset_set.hpp"
#include "core/handed_download.hpp"
#include "platform/gtk/guards/user_actions.hpp"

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
//  - the outcome told by a desktop notification; a click on the one for a
//    saved file opens its folder with the default handler for folders.
class Downloads {
 public:
  struct Settings {
    std::string companyDomain;
    std::string productName;  // the notifications' application name
    WindowIcon icon;
  };

  // Handles the downloads of `view` from here on; lives as long as the view.
  static void attach(WebKitWebView* view, WebKitWebContext* context, std::shared_ptr<UserActions> actions,
                     Settings settings);

  // Starts the download that a trusted document handed over (a blob: or
  // data: link of its own), under the same rules; one too large is told to
  // the agent as failed. `view` must have been attached.
  static void startHanded(WebKitWebView* view, HandedDownload download);

  struct State;
};

}  // namespace helmark::gtk
