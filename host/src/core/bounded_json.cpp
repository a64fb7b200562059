#include "core/bounded_json.hpp"

namespace helmark {

nlohmann::json parseBoundedJson(std::string_view text, int maxNesting) {
  bool tooDeep = false;
  // The library's parser keeps its own stack on the heap; the callback sees
  // each record and list as it opens, at its depth.
  auto value = nlohmann::json::parse(
      text,
      [&tooDeep, maxNesting](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens =
            event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= maxNesting) tooDeep = true;
        return !tooDeep;
      },
      /*allow_exceptions=*/false);
  return tooDeep ? nlohmann::json(nlohmann::json::value_t::discarded) : value;
}

}  // namespace helmark
