/*
 * Puts two scripts into documents at the trusted address patterns and sorts what comes back
 * through one script handler. A text message is parsed as an offer and goes to `offer`; anything
 * else must read as a piece and goes to `piece`. What fails its check is logged and answered false
 * here; otherwise the reply moves to the callback, which then has the answer to give.
 */
#include "platform/gtk/downloads/handed_downloads.hpp"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/trusted_origin.hpp"
#include "generated/page_scripts.hpp"

namespace helmark::gtk {
namespace {

// Names the world for both the injected script and the handler; if the two differed, the script
// would not find the handler.
constexpr char kDownloadsWorld[] = "helmark-downloads";
constexpr char kDownloadHandlerName[] = "helmarkDownload";

// A whole number from 0 to 2^53 (what a script's number holds exactly).
std::optional<std::uint64_t> wholeNumber(JSCValue* value) {
  if (!jsc_value_is_number(value)) return std::nullopt;
  const double number = jsc_value_to_double(value);
  // The range is checked before the cast, since converting a double that does not fit the integer
  // type is undefined. So 3.0 gives 3, while -1 and 2.5 give none.
  if (!std::isfinite(number) || number < 0 || number > 9007199254740992.0 || std::floor(number) != number) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(number);
}

std::optional<HandedPieceMessage> readPiece(JSCValue* message) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  g_autoptr(JSCValue) transfer = jsc_value_object_get_property(message, "transfer");
  g_autoptr(JSCValue) index = jsc_value_object_get_property(message, "index");
  g_autoptr(JSCValue) last = jsc_value_object_get_property(message, "last");
  g_autoptr(JSCValue) data = jsc_value_object_get_property(message, "data");
  const auto transferNumber = wholeNumber(transfer);
  const auto indexNumber = wholeNumber(index);
  // Types are matched without conversion: a missing property reads as undefined and refuses the
  // whole piece, as does a `last` of 1 or a `transfer` of "7". Whether the text is valid base64 is
  // not checked here.
  if (!transferNumber || !indexNumber || !jsc_value_is_boolean(last) || !jsc_value_is_string(data)) {
    return std::nullopt;
  }
  g_autofree char* text = jsc_value_to_string(data);
  return HandedPieceMessage{*transferNumber, *indexNumber, jsc_value_to_boolean(last) != FALSE, text};
}

}  // namespace

SignalConnection receiveHandedDownloads(
    WebKitWebView* view, const std::string& companyDomain,
    std::function<void(HandedOffer, std::shared_ptr<ScriptReply>)> offer,
    std::function<void(const HandedPieceMessage&, std::shared_ptr<ScriptReply>)> piece) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  const std::vector<std::string> trusted = trustedUrlPatterns(companyDomain);
  addDocumentStartScript(content, page_scripts::download_world, ScriptFrames::All, kDownloadsWorld, trusted);
  addDocumentStartScript(content, page_scripts::download_notifier, ScriptFrames::All, nullptr, trusted);

  // `companyDomain` is captured by copy, as messages arrive after this call, when the caller's
  // string may be gone.
  return receiveScriptRequests(content, kDownloadHandlerName, kDownloadsWorld,
                               [offer = std::move(offer), piece = std::move(piece), companyDomain](
                                   JSCValue* message, std::shared_ptr<ScriptReply> reply) {
                                 // An offer is text; a piece of content is a record.
                                 if (jsc_value_is_string(message)) {
                                   g_autofree char* text = jsc_value_to_string(message);
                                   Result<HandedOffer> offered = parseHandedOffer(text, companyDomain);
                                   if (!offered) {
                                     g_printerr("handed download refused: %s\n", offered.error().c_str());
                                     return reply->answer(false);
                                   }
                                   return offer(std::move(*offered), std::move(reply));
                                 }
                                 if (auto read = readPiece(message)) return piece(*read, std::move(reply));
                                 g_printerr("handed download: a piece not understood\n");
                                 reply->answer(false);
                               });
}

}  // namespace helmark::gtk
