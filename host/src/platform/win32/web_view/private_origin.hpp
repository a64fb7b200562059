#pragma once

namespace helmark::win32 {

// The private origin that serves the embedded shell page: plain http on a
// name under .localhost, which never leaves the machine even if the web
// view's request filter were not in place. Its text is written on this line
// only: the build reads the line (keep its form) and puts the text into the
// page scripts that name __HELMARK_PRIVATE_ORIGIN__.
inline constexpr char kPrivateOrigin[] = "http://shell.helmark.localhost";

inline constexpr const wchar_t* kPrivateOriginFilter = L"http://shell.helmark.localhost/*";
inline constexpr const wchar_t* kShellPageUrl = L"http://shell.helmark.localhost/";

}  // namespace helmark::win32
