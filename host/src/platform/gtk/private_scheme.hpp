#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/application_context.hpp"

namespace helmark::gtk {

// The private origin that serves the embedded shell page.
inline constexpr const char* kPrivateScheme = "helmark";
inline constexpr const char* kPrivateOrigin = "helmark://localhost";
inline constexpr const char* kShellPageUrl = "helmark://localhost/";

bool isPrivateOriginUrl(const char* uri);
// An address of the private origin that is answered with the shell page
// itself, not with another of its files.
bool isShellPageUrl(const EmbeddedAssetSet& assets, const char* uri);

// Answers every request to the private scheme from the embedded asset set.
void registerPrivateScheme(WebKitWebContext* webContext, const ApplicationContext& context);

}  // namespace helmark::gtk
