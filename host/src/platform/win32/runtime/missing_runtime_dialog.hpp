#pragma once

#include <functional>
#include <string_view>

#include "core/result.hpp"

namespace helmark::win32 {

// The task dialog that says the WebView2 runtime is missing: owned by no
// window, an error icon, three paragraphs (the second with a link to the
// download page) and one OK button. A click on the link goes to `openLink`
// with its address; the dialog stays open. Returns once the dialog is closed;
// an error when it could not be shown.
Result<void> showMissingRuntimeDialog(const std::function<void(std::wstring_view address)>& openLink);

}  // namespace helmark::win32
