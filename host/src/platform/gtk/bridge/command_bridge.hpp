#pragma once

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "core/command_router.hpp"
#include "core/host_builder.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// The command bridge of the window "main".
//
// Transport: the page-side client (window.__HELMARK_HOST__, in the page's own
// script world) sends each command as a DOM event "helmark-host-request" with
// the JSON text {id, command, args}. A script in the host's own world
// "helmark-bridge", injected into the top frame only, forwards it to the
// message handler "helmarkHost" of that world as {command, args}; the handler
// answers with the JSON text {ok, value} or {ok, error}, which goes back as
// "helmark-host-response". Host-to-page channel messages are handed to that
// world's __helmarkDeliver(channel, message) and arrive as
// "helmark-host-channel" events. No other world or frame can reach the
// handler, and every message is checked as untrusted input.
class CommandBridge {
 public:
  CommandBridge(WebKitWebView* view, const HostBuilder& builder, const CommandRouter& router);
  void sendToChannel(long long channel, const nlohmann::json& message);

 private:
  WebKitWebView* view_;
  const CommandRouter& router_;
  SignalConnection messages_;
};

}  // namespace helmark::gtk
