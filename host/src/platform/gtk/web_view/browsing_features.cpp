#include "platform/gtk/web_view/browsing_features.hpp"

#include <regex>
#include <string>
#include <vector>

#include "platform/gtk/web_view/cjk_spelling.hpp"
#include "platform/gtk/web_view/context_menu.hpp"
#include "platform/gtk/web_view/spelling_bound.hpp"

namespace helmark::gtk {
namespace {

// The user's locale languages ("de_DE", "fr") followed by English.
std::vector<std::string> spellingLanguages() {
  static const std::regex kLanguage("[a-z]{2,3}(_[A-Z]{2})?");
  std::vector<std::string> languages;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string language = *name;
    if (!std::regex_match(language, kLanguage)) continue;
    bool known = false;
    for (const auto& existing : languages) known = known || existing == language;
    if (!known) languages.push_back(language);
  }
  languages.push_back("en_US");
  return languages;
}

}  // namespace

void enableBrowsingFeatures(const TestHooks* hooks, WebKitWebContext* webContext, WebKitWebView* view,
                            const std::filesystem::path& spellingDirectory) {
  const std::vector<std::string> languages = spellingLanguages();
  std::vector<const gchar*> names;
  for (const auto& language : languages) names.push_back(language.c_str());
  names.push_back(kCjkSpellingLanguage);
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(webContext, TRUE);
  const Result<void> cjk = withCjkSpelling(
      spellingDirectory, languages, [&] { webkit_web_context_set_spell_checking_languages(webContext, names.data()); });
  if (!cjk) g_printerr("Chinese, Japanese and Korean text may be marked as misspelt: %s\n", cjk.error().c_str());
  boundSpellChecking(view);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webrtc(settings, TRUE);
  if (testHooksWantMockCaptureDevices(hooks)) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);

  filterContextMenus(view, testHooksContextMenuLog(hooks));
}

}  // namespace helmark::gtk
