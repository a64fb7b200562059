#pragma once

// The build step's pure rules for the script hashes of the page policy.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace helmark::build {

// "'sha256-<base64 of the SHA-256 of text>'", a policy hash source.
std::string sha256Source(std::string_view text);

// The text content of each <script> element that has any, in page order;
// tag names in any case. A plain scan that suffices for the pages the build
// produces, not a general HTML parser.
std::vector<std::string> inlineScripts(std::string_view html);

// One hash source per script file (file name, content), sorted by file name.
std::vector<std::string> scriptHashSources(std::vector<std::pair<std::string, std::string>> scripts);

}  // namespace helmark::build
