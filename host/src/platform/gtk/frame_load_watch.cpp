/*
 * Reports why a document in the web view failed to load, by linking two signals of the view.
 * "decide-policy" puts the address of a new web navigation in `pending_`; "resource-load-started"
 * takes a matching address out and attaches failure handlers to that resource. The first failure
 * that classify does not take for a stop goes to `report_`, once per watched resource. The
 * decision has to come before the resource starts, or the resource is passed over like an image or
 * a script.
 */
#include "platform/gtk/frame_load_watch.hpp"

#include <algorithm>
#include <optional>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {
namespace {

bool isWebAddress(std::string_view address) {
  return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// None for a load that was stopped rather than failed.
std::optional<FrameLoadFailure> classify(const GError* error) {
  if (!error) return FrameLoadFailure::Server;
  if (error->domain == WEBKIT_POLICY_ERROR) return std::nullopt;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return std::nullopt;
  // Must stand before the G_IO_ERROR block below, where a cancelled load would end up as Server.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return std::nullopt;
  if (error->domain == G_RESOLVER_ERROR) return FrameLoadFailure::Resolve;
  if (error->domain == G_TLS_ERROR) return FrameLoadFailure::Certificate;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_TIMED_OUT:
      case G_IO_ERROR_PROXY_FAILED:
        return FrameLoadFailure::Connect;
      default:
        break;
    }
  }
  return FrameLoadFailure::Server;
}

}  // namespace

std::string_view frameLoadFailureName(FrameLoadFailure failure) {
  switch (failure) {
    case FrameLoadFailure::Resolve: return "resolve";
    case FrameLoadFailure::Connect: return "connect";
    case FrameLoadFailure::Certificate: return "certificate";
    case FrameLoadFailure::Server: return "server";
  }
  return "server";
}

FrameLoadWatch::FrameLoadWatch(WebKitWebView* view, Report report) : view_(view), report_(std::move(report)) {
  // No reference is held on the view, so GLib sets `view_` to null when it goes; the destructor
  // tells by this whether anything is left to disconnect.
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  decideHandler_ = connectSignal<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
      view, "decide-policy", [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        // A redirect continues the document that is already watched.
        if (!webkit_navigation_action_is_redirect(action)) {
          navigationDecided(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        }
        return FALSE;  // the decision itself is left to the others
      });
  resourceHandler_ = connectSignal<void(WebKitWebView*, WebKitWebResource*, WebKitURIRequest*)>(
      view, "resource-load-started", [this](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request) {
        resourceStarted(resource, request);
      });
}

FrameLoadWatch::~FrameLoadWatch() {
  if (!view_) return;  // the view went first, and its handlers with it
  // Both handlers capture `this`, so they must go while the view lives on; the weak pointer too,
  // or GLib would later write null into freed memory.
  g_signal_handler_disconnect(view_, decideHandler_);
  g_signal_handler_disconnect(view_, resourceHandler_);
  g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void FrameLoadWatch::navigationDecided(const char* address) {
  if (!address || !isWebAddress(address)) return;
  pending_.emplace_back(address);
  // A navigation that never starts a resource leaves its address behind; dropping the oldest keeps
  // the list bounded. The same address decided twice makes two entries, each used up by one
  // resource.
  if (pending_.size() > kPendingNavigations) pending_.pop_front();
}

void FrameLoadWatch::resourceStarted(WebKitWebResource* resource, WebKitURIRequest* request) {
  const char* address = webkit_uri_request_get_uri(request);
  if (!address) return;
  const auto found = std::find(pending_.begin(), pending_.end(), address);
  if (found == pending_.end()) return;
  // Used up here, so that a later resource with the same address is not taken for the document.
  pending_.erase(found);

  // One report per document, whichever of the resource's failure signals comes first.
  struct Watched {
    std::weak_ptr<FrameLoadWatch*> owner;
    std::string address;
    bool reported = false;
    void report(std::optional<FrameLoadFailure> failure, const std::string& detail) {
      // A stop leaves `reported` unset, so a real failure after it still counts.
      if (reported || !failure) return;
      reported = true;
      if (auto watch = owner.lock()) (*watch)->report_(address, *failure, detail);
    }
  };
  // Both closures share this one record, and with it the flag. They stay connected to the
  // resource, which may outlast the watch; the weak `owner` then fails to lock and nothing is
  // called.
  auto watched = std::make_shared<Watched>(Watched{self_, address});
  connectSignal<void(WebKitWebResource*, GError*)>(resource, "failed", [watched](WebKitWebResource*, GError* error) {
    watched->report(classify(error), error && error->message ? error->message : "");
  });
  connectSignal<void(WebKitWebResource*, GTlsCertificate*, GTlsCertificateFlags)>(
      resource, "failed-with-tls-errors", [watched](WebKitWebResource*, GTlsCertificate*, GTlsCertificateFlags flags) {
        watched->report(FrameLoadFailure::Certificate, "certificate flags " + std::to_string(static_cast<int>(flags)));
      });
}

}  // namespace helmark::gtk
