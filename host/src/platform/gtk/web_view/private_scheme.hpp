#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/application_context.hpp"
#include "platform/gtk/web_view/private_origin.hpp"

namespace helmark::gtk {

bool isPrivateOriginUrl(const char* uri);
// An address of the private origin that is answered with the shell page
// itself, not with another of its files.
bool isShellPageUrl(const EmbeddedAssetSet& assets, const char* uri);

// Answers every request to the private scheme from the embedded asset set.
void registerPrivateScheme(WebKitWebContext* webContext, const ApplicationContext& context);

}  // namespace helmark::gtk
