#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/handed_download.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {

// One piece of content of an accepted offer, as the downloads world sends it:
// {transfer, index, last, data} with the bytes as base64 text.
struct HandedPieceMessage {
  std::uint64_t transfer = 0;
  std::uint64_t index = 0;
  bool last = false;
  std::string base64;
};

// Downloads that the back office's own documents hand to the host: links with
// a download attribute to blob: and data: addresses, which the frame may not
// navigate to. The downloads world (page-scripts/download-world.js, with
// download-notifier.js in the page's own world) runs in the frames of trusted
// origins only, and only it reaches the handler. It offers each download
// first (checked by core/handed_download.cpp, then handed to `offer`), and
// sends its content only when the reply is a transfer number; each piece goes
// to `piece`, and the next follows only once the reply to it is true. Until
// the returned connection goes.
SignalConnection receiveHandedDownloads(
    WebKitWebView* view, const std::string& companyDomain,
    std::function<void(HandedOffer, std::shared_ptr<ScriptReply>)> offer,
    std::function<void(const HandedPieceMessage&, std::shared_ptr<ScriptReply>)> piece);

}  // namespace helmark::gtk
