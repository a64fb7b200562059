#pragma once

#include <optional>
#include <string_view>

namespace helmark {

// Whether `url` is an address on `origin` ("scheme://host"): the origin
// followed by nothing or by a path. "http://host.evil" is not on "http://host".
bool isUrlOnOrigin(std::string_view url, std::string_view origin);

// The path of an address on `origin`, without its query and fragment ("/"
// when it has none); nothing for an address elsewhere.
std::optional<std::string_view> pathOnOrigin(std::string_view url, std::string_view origin);

}  // namespace helmark
