/*
 * Keeps the trusted origin of the document now in the frame: a script running in a world of its
 * own reports an origin string, and the handler puts it through the trust rule and stores the
 * outcome for current().
 */
#include "platform/gtk/guards/back_office_origin.hpp"

#include <optional>
#include <utility>

#include "core/trusted_origin.hpp"
#include "generated/page_scripts.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {
namespace {

constexpr char kOriginWorld[] = "helmark-origin";
constexpr char kOriginHandlerName[] = "helmarkOrigin";

}  // namespace

BackOfficeOrigin::BackOfficeOrigin(WebKitWebView* view, std::string companyDomain)
    : companyDomain_(std::move(companyDomain)) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  addDocumentStartScript(content, page_scripts::back_office_origin, ScriptFrames::All, kOriginWorld);
  // The content manager outlives this.
  reports_ = receiveScriptMessages(content, kOriginHandlerName, kOriginWorld, [this](const std::string& origin) {
    // A rejected origin overwrites the stored one with an empty string, so a trusted document's
    // origin does not outlast it.
    current_ = trustedOrigin(origin, companyDomain_).value_or(std::string());
  });
}

}  // namespace helmark::gtk
