#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace helmark {

// Parses JSON text from outside, refusing records and lists nested deeper
// than `maxNesting`: what reads the result later may walk it recursively, so
// depth is what bounds its stack. A refusal, like malformed text, gives a
// discarded value.
nlohmann::json parseBoundedJson(std::string_view text, int maxNesting);

}  // namespace helmark
