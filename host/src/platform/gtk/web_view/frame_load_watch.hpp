#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// Why a framed document could not be loaded, as the shell page shows it.
enum class FrameLoadFailure { Resolve, Connect, Certificate, Server };

std::string_view frameLoadFailureName(FrameLoadFailure failure);

// Watches the documents of the frames in the view (the shell page's own
// document never leaves the private origin) and reports each one whose load
// fails: the engine raises no load event for such a frame, so the page itself
// cannot tell. A frame navigation is recognised by its navigation decision;
// its document is the next resource loaded from the same address. Loads that
// were stopped (a new navigation, a refused one) are not failures. A document
// that the server answers with a server error (5xx) is reported too, when its
// response is decided: before it commits, so before the frame's load event.
// Other answers (4xx included) are the server's own pages.
class FrameLoadWatch {
 public:
  using Report = std::function<void(const std::string& address, FrameLoadFailure failure, const std::string& detail)>;

  FrameLoadWatch(WebKitWebView* view, Report report);
  FrameLoadWatch(const FrameLoadWatch&) = delete;
  FrameLoadWatch& operator=(const FrameLoadWatch&) = delete;

 private:
  // Frame navigations decided but whose document has not started yet; a few
  // at most, the oldest dropped.
  static constexpr std::size_t kPendingNavigations = 16;

  struct Watched;

  void navigationDecided(WebKitNavigationAction* action);
  void resourceStarted(WebKitWebResource* resource, WebKitURIRequest* request);
  void responseDecided(WebKitResponsePolicyDecision* decision);

  Report report_;
  std::deque<std::string> pending_;
  // Documents whose load has started and not yet ended; each lives as long as
  // its resource.
  std::deque<std::weak_ptr<Watched>> loading_;
  std::shared_ptr<FrameLoadWatch*> self_ = std::make_shared<FrameLoadWatch*>(this);
  // The view outlives the watch.
  SignalConnection decisions_;
  SignalConnection resourceLoads_;
};

}  // namespace helmark::gtk
