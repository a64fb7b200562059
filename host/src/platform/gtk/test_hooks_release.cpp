#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

// The release flavour reads no arguments at all.
TestHooks* parseTestHooks(int, char**) { return nullptr; }
bool testHooksWantAutomation(const TestHooks*) { return false; }
bool testHooksWantMockCaptureDevices(const TestHooks*) { return false; }
const char* testHooksContextMenuLog(const TestHooks*) { return nullptr; }
void applyTestHooksToContext(const TestHooks*, WebKitWebContext*, WebKitWebView*) {}
void applyTestHooksToWindow(const TestHooks*, GtkWindow*, WebKitWebView*) {}
void reportTestHooksAtExit(const TestHooks*, std::size_t) {}

}  // namespace helmark::gtk
