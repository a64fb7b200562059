#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace helmark::gtk {

// The spell-checking language under which the host's own dictionary of CJK
// text is known.
inline constexpr char kCjkSpellingLanguage[] = "cjk";

// The engine checks each word of editable text against the dictionaries of
// the spelling languages and marks it unless one of them knows it. Its word
// breaker makes a word of a run of Chinese, Japanese or Korean characters,
// which no installed dictionary knows, so every such word was marked. The
// host's dictionary (for the checker behind the engine, enchant with
// hunspell) knows every run of those characters and no other word, so it
// unmarks CJK text and leaves English checking as it was.
//
// Writes it into `directory`, a configuration folder of the checker's own
// shape that stands in for the user's (~/.config/enchant): the user's
// dictionaries and word lists are linked into it, so they and the words
// learnt in the host stay the user's. Then runs `chooseLanguages` with the
// checker reading that folder, for the time the engine loads the
// dictionaries; no other program the host starts sees it.
// `languages` are the others chosen, whose word lists are linked even before
// the user has one.
Result<void> withCjkSpelling(const std::filesystem::path& directory, const std::vector<std::string>& languages,
                             const std::function<void()>& chooseLanguages);

}  // namespace helmark::gtk
