#include "platform/gtk/web_view/frame_load_watch.hpp"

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
    case FrameLoadFailure::Resolve:
      return "resolve";
    case FrameLoadFailure::Connect:
      return "connect";
    case FrameLoadFailure::Certificate:
      return "certificate";
    case FrameLoadFailure::Server:
      return "server";
  }
  return "server";
}

// One report per document, whichever of its failure signals comes first.
struct FrameLoadWatch::Watched {
  std::weak_ptr<FrameLoadWatch*> owner;
  std::string address;          // as navigated to, before any redirect
  WebKitWebResource* resource;  // valid while this lives: the resource's handlers own it
  bool reported = false;
  void report(std::optional<FrameLoadFailure> failure, const std::string& detail) {
    if (reported || !failure) return;
    reported = true;
    if (auto watch = owner.lock()) (*watch)->report_(address, *failure, detail);
  }
};

FrameLoadWatch::FrameLoadWatch(WebKitWebView* view, Report report) : report_(std::move(report)) {
  decisions_ = SignalConnection::connect<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
      view, "decide-policy",
      [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
          responseDecided(WEBKIT_RESPONSE_POLICY_DECISION(decision));
          return FALSE;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        navigationDecided(
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
        return FALSE;  // the decision itself is left to the others
      });
  resourceLoads_ = SignalConnection::connect<void(WebKitWebView*, WebKitWebResource*, WebKitURIRequest*)>(
      view, "resource-load-started", [this](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request) {
        resourceStarted(resource, request);
      });
}

void FrameLoadWatch::navigationDecided(WebKitNavigationAction* action) {
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!address || !isWebAddress(address)) return;
  // A redirect continues the document that is already watched.
  if (webkit_navigation_action_is_redirect(action)) return;
  pending_.emplace_back(address);
  if (pending_.size() > kPendingNavigations) pending_.pop_front();
}

void FrameLoadWatch::resourceStarted(WebKitWebResource* resource, WebKitURIRequest* request) {
  const char* address = webkit_uri_request_get_uri(request);
  if (!address) return;
  const auto found = std::find(pending_.begin(), pending_.end(), address);
  if (found == pending_.end()) return;
  pending_.erase(found);

  auto watched = std::make_shared<Watched>(Watched{self_, address, resource});
  std::erase_if(loading_, [](const std::weak_ptr<Watched>& document) { return document.expired(); });
  loading_.push_back(watched);
  connectSignal<void(WebKitWebResource*, GError*)>(resource, "failed", [watched](WebKitWebResource*, GError* error) {
    watched->report(classify(error), error && error->message ? error->message : "");
  });
  connectSignal<void(WebKitWebResource*, GTlsCertificate*, GTlsCertificateFlags)>(
      resource, "failed-with-tls-errors", [watched](WebKitWebResource*, GTlsCertificate*, GTlsCertificateFlags flags) {
        watched->report(FrameLoadFailure::Certificate, "certificate flags " + std::to_string(static_cast<int>(flags)));
      });
}

void FrameLoadWatch::responseDecided(WebKitResponsePolicyDecision* decision) {
  // The top document is the shell page, answered by the host itself.
  if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) return;
  const guint status = webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(decision));
  if (status < 500 || status > 599) return;
  const char* address = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  if (!address) return;
  const std::string detail = "HTTP " + std::to_string(status);
  // After redirects the response is for the resource's present address.
  for (const auto& document : loading_) {
    const auto watched = document.lock();
    if (!watched || g_strcmp0(webkit_web_resource_get_uri(watched->resource), address) != 0) continue;
    watched->report(FrameLoadFailure::Server, detail);
    return;
  }
  // A document whose resource has not been seen yet.
  const auto found = std::find(pending_.begin(), pending_.end(), address);
  if (found != pending_.end()) pending_.erase(found);
  report_(address, FrameLoadFailure::Server, detail);
}

}  // namespace helmark::gtk
