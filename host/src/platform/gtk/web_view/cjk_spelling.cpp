#include "platform/gtk/web_view/cjk_spelling.hpp"

#include <glib.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/gtk/storage/profile_directory.hpp"

namespace helmark::gtk {
namespace {

namespace fs = std::filesystem;

// The characters of CJK words, as the word breaker gives them: ideographs,
// kana, hangul and their iteration marks (the basic plane only, which the
// checker's hunspell handles in compounds).
constexpr std::array<std::pair<char32_t, char32_t>, 12> kCjkRanges = {{
    {0x1100, 0x11FF},  // Hangul Jamo
    {0x3005, 0x3007},  // ideographic iteration mark, closing mark, number zero
    {0x3041, 0x309F},  // Hiragana
    {0x30A0, 0x30FF},  // Katakana
    {0x3105, 0x312F},  // Bopomofo
    {0x3131, 0x318E},  // Hangul compatibility Jamo
    {0x31F0, 0x31FF},  // Katakana phonetic extensions
    {0x3400, 0x4DBF},  // CJK Unified Ideographs Extension A
    {0x4E00, 0x9FFF},  // CJK Unified Ideographs
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK Compatibility Ideographs
    {0xFF66, 0xFF9F},  // half-width Katakana
}};

// Every character is a word, and any run of them is a compound of words.
constexpr char kAffixes[] = "SET UTF-8\nCOMPOUNDFLAG C\nCOMPOUNDMIN 1\n";

std::string dictionaryWords() {
  std::string words;
  std::size_t count = 0;
  for (const auto& [first, last] : kCjkRanges) count += last - first + 1;
  words += std::to_string(count) + "\n";
  for (const auto& [first, last] : kCjkRanges) {
    for (char32_t c = first; c <= last; ++c) {
      char utf8[6];
      words.append(utf8, g_unichar_to_utf8(c, utf8));
      words += "/C\n";
    }
  }
  return words;
}

// Replaces `path` whole, so a checker loading it never reads half a file.
Result<void> writeWhole(const fs::path& path, const std::string& content) {
  const fs::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) return Failure("cannot write " + part.string());
  }
  std::error_code error;
  fs::rename(part, path, error);
  if (error) return Failure("cannot replace " + path.string() + ": " + error.message());
  return {};
}

// Links each entry of the user's folder `from` into `to`, where `to` has no
// entry of that name of its own: dictionaries, word lists, the ordering.
void linkEntries(const fs::path& from, const fs::path& to) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(from, error)) {
    const fs::path link = to / entry.path().filename();
    if (fs::exists(fs::symlink_status(link, error))) continue;
    fs::create_symlink(entry.path(), link, error);
  }
}

// The user's own folder of the checker, as it finds it without us.
fs::path usersCheckerFolder(const std::optional<std::string>& configured) {
  if (configured) return *configured;
  return fs::path(g_get_user_config_dir()) / "enchant";
}

}  // namespace

Result<void> withCjkSpelling(const fs::path& directory, const std::vector<std::string>& languages,
                             const std::function<void()>& chooseLanguages) {
  const char* configured = g_getenv("ENCHANT_CONFIG_DIR");
  const std::optional<std::string> previous = configured ? std::optional<std::string>(configured) : std::nullopt;
  std::error_code error;
  // Links made at an earlier start may point at what the user has removed since.
  fs::remove_all(directory, error);
  fs::create_directories(directory / "hunspell", error);
  if (error) {
    chooseLanguages();
    return Failure("cannot make " + directory.string() + ": " + error.message());
  }
  Result<void> written = writeWhole(directory / "hunspell" / (std::string(kCjkSpellingLanguage) + ".aff"), kAffixes);
  if (written) {
    written = writeWhole(directory / "hunspell" / (std::string(kCjkSpellingLanguage) + ".dic"), dictionaryWords());
  }
  if (!written) {
    chooseLanguages();
    return written;
  }
  const fs::path users = usersCheckerFolder(previous);
  // Words the agent learns land in the user's folder even for a language
  // that has no word list there yet: the checker makes it through the link.
  fs::create_directories(users, error);
  for (const std::string& language : languages) {
    for (const char* list : {".dic", ".exc"})
      fs::create_symlink(users / (language + list), directory / (language + list), error);
  }
  linkEntries(users / "hunspell", directory / "hunspell");
  linkEntries(users, directory);
  g_setenv("ENCHANT_CONFIG_DIR", directory.c_str(), TRUE);
  chooseLanguages();
  // Made anew at each start, after the profile was made private: the
  // checker's own files in there (the word lists it starts) too.
  makeTreePrivate(directory);
  if (previous) {
    g_setenv("ENCHANT_CONFIG_DIR", previous->c_str(), TRUE);
  } else {
    g_unsetenv("ENCHANT_CONFIG_DIR");
  }
  return {};
}

}  // namespace helmark::gtk
