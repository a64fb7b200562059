#pragma once

#include <optional>
#include <string>

namespace helmark::gtk {

// The user's download folder: the XDG download directory, or ~/Downloads
// when none is set (or it is set to the home directory itself, which the
// XDG user-dirs tools write for "none"). Created when missing. Empty with
// `error` set when it cannot be made.
std::string downloadFolder(std::string& error);

// A file of our own in `folder` that did not exist before: made with
// O_CREAT | O_EXCL under a random name that starts with `name`. Its path,
// or nothing with `error` set.
std::optional<std::string> reserveTemporaryFile(const std::string& folder, const std::string& name, std::string& error);

// Moves the complete file at `temporary` to `name` in `folder`, or to the
// first free numbered form of it ("report (1).txt"), never replacing a file
// that is there. The final path, or nothing with `error` set (the temporary
// file is then not touched).
std::optional<std::string> moveIntoPlace(const std::string& temporary, const std::string& folder,
                                         const std::string& name, std::string& error);

}  // namespace helmark::gtk
