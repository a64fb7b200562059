#pragma once

#include "WebView2.h"
#include "core/application_context.hpp"

namespace helmark::win32 {

// Answers every request of the web view to the private origin from the
// embedded asset set, with its content type and, for the shell page, its
// policy header. Requests elsewhere go to the network as usual.
void answerFromEmbeddedAssets(ICoreWebView2* view, ICoreWebView2Environment* environment,
                              const ApplicationContext& context);

}  // namespace helmark::win32
