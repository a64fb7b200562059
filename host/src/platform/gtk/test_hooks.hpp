#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>

namespace helmark::gtk {

// Hooks that only the test flavour of the host carries (WebDriver automation,
// the test back office's certificate). The release flavour links a
// version of these that ignores its arguments and does nothing.
struct TestHooks;

TestHooks* parseTestHooks(int argc, char** argv);
bool testHooksWantAutomation(const TestHooks* hooks);
// The engine's fake microphone and camera, for tests of voice calls.
bool testHooksWantMockCaptureDevices(const TestHooks* hooks);
// A file that gets one line per shown context menu, naming its items; or null.
const char* testHooksContextMenuLog(const TestHooks* hooks);
void applyTestHooksToContext(const TestHooks* hooks, WebKitWebContext* webContext, WebKitWebView* webView);
void applyTestHooksToWindow(const TestHooks* hooks, GtkWindow* window, WebKitWebView* webView);
// Tells the test, on standard error, how many notification services the
// process made: the host puts together exactly one.
void reportTestHooksAtExit(const TestHooks* hooks, std::size_t notificationServicesMade);

}  // namespace helmark::gtk
