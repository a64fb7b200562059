#pragma once

#include <string>

#include "core/result.hpp"

namespace helmark::gtk {

// The user's download folder: the XDG download directory, or ~/Downloads
// when none is set (or it is set to the home directory itself, which the
// XDG user-dirs tools write for "none"). Created when missing; an error when
// it cannot be made.
Result<std::string> downloadFolder();

// A file of our own in `folder` that did not exist before: made with
// O_CREAT | O_EXCL under a random name that starts with `name`: its path.
Result<std::string> reserveTemporaryFile(const std::string& folder, const std::string& name);

// Moves the complete file at `temporary` to `name` in `folder`, or to the
// first free numbered form of it ("report (1).txt"), never replacing a file
// that is there. The final path; on an error the temporary file is not
// touched.
Result<std::string> moveIntoPlace(const std::string& temporary, const std::string& folder, const std::string& name);

}  // namespace helmark::gtk
