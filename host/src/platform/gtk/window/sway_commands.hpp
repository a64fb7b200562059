#pragma once

#include <optional>
#include <string>

namespace helmark::gtk {

// sway's command socket (sway-ipc(7)), which the environment of a sway
// session names in SWAYSOCK: where a client of sway can have a command run
// that no Wayland protocol of GTK's offers, such as marking its own window
// urgent. The socket's path, or nullopt outside sway.
std::optional<std::string> swayCommandSocket();

// Runs one sway command (RUN_COMMAND), without waiting: the connection,
// the message and sway's answer go on in the main loop, a refusal or a
// failure is logged, and nothing of the caller is touched afterwards.
void runSwayCommand(const std::string& socketPath, const std::string& command);

}  // namespace helmark::gtk
