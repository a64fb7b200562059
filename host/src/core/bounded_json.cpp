#include "core/bounded_json.hpp"

namespace helmark {
namespace {

// Whether records and lists nest deeper than `maxNesting` anywhere in the
// text, brackets inside texts not counted. Where the text is not JSON the
// parser stops at the fault, and up to there this counts as it nests.
bool nestsDeeperThan(std::string_view text, int maxNesting) {
  int depth = 0;
  bool inText = false;
  bool escaped = false;
  for (const char c : text) {
    if (inText) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inText = false;
      }
      continue;
    }
    if (c == '"') {
      inText = true;
    } else if (c == '{' || c == '[') {
      if (++depth > maxNesting) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace

nlohmann::json parseBoundedJson(std::string_view text, int maxNesting) {
  // Counted first, apart: the library's parser with a callback at each value
  // takes twice as long as its plain parser on a large store.
  if (nestsDeeperThan(text, maxNesting)) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace helmark
