#include "platform/gtk/shell_web_view.hpp"

#include <glib/gstdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "core/cookie_store_check.hpp"
#include "platform/gtk/back_office_guards.hpp"
#include "platform/gtk/browsing_features.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/memory_release.hpp"
#include "platform/gtk/private_scheme.hpp"
#include "platform/gtk/rendering_mode.hpp"
#include "platform/gtk/web_process_sandbox.hpp"

namespace helmark::gtk {

std::filesystem::path profileDirectory(const std::string& identifier) {
  return std::filesystem::path(g_get_user_data_dir()) / identifier;
}

namespace {

// Writes the whole buffer; false with errno set when the file system refuses.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Why nothing can be written into the profile directory, or empty when it can.
// The probe file gets one block of data, flushed, so a full disk counts too.
std::string unwritableBecause(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return error.message();
  const std::string probe = (directory / ".write-test-XXXXXX").string();
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back('\0');
  const int fd = g_mkstemp(name.data());
  if (fd < 0) return g_strerror(errno);
  static constexpr std::array<char, 4096> kBlock{};
  const bool written = writeAll(fd, kBlock.data(), kBlock.size()) && fsync(fd) == 0;
  const int writeError = errno;
  close(fd);
  g_unlink(name.data());
  return written ? std::string() : g_strerror(writeError);
}

// Per-user profile, kept across restarts, so the back office's cookies and
// storage survive.
WebKitWebsiteDataManager* createPersistentDataManager(const std::string& identifier, std::string& profileProblem) {
  const std::filesystem::path data = profileDirectory(identifier);
  const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / identifier;
  profileProblem = unwritableBecause(data);
  const std::filesystem::path cookieStore = data / "cookies.sqlite";
  const CookieStoreCheck check = setAsideUnusableCookieStore(cookieStore);
  if (check.outcome == CookieStoreCheck::Outcome::SetAside) {
    g_printerr("cookie store %s is unusable (%s); set aside as %s, starting a fresh one\n", cookieStore.c_str(),
               check.problem.c_str(), check.setAsideAs.c_str());
  } else if (check.outcome == CookieStoreCheck::Outcome::CannotSetAside) {
    g_printerr("cookie store %s is unusable (%s)\n", cookieStore.c_str(), check.problem.c_str());
  }
  auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                           (data / "webview").c_str(), "base-cache-directory",
                                                           (cache / "webview").c_str(), nullptr));
  webkit_website_data_manager_set_itp_enabled(manager, FALSE);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager);
  webkit_cookie_manager_set_persistent_storage(cookies, cookieStore.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  return manager;
}

// The top window always shows the shell page: a framed page that tries to
// navigate it elsewhere, to another address or to another file of the
// private origin, is stopped before the new page commits.
void guardTopLevelNavigation(WebKitWebView* view, const EmbeddedAssetSet& assets) {
  connectSignal<void(WebKitWebView*, WebKitLoadEvent)>(
      view, "load-changed", [&assets](WebKitWebView* v, WebKitLoadEvent event) {
        const char* uri = webkit_web_view_get_uri(v);
        if (isShellPageUrl(assets, uri)) return;
        if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
          webkit_web_view_stop_loading(v);
        } else if (event == WEBKIT_LOAD_COMMITTED) {
          webkit_web_view_load_uri(v, kShellPageUrl);  // last resort: put the shell back
        }
      });
  connectSignal<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
      view, "decide-policy",
      [&assets](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
        if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (isShellPageUrl(assets, uri)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
      });
  // No error page in place of the shell for a refused top-level load.
  connectSignal<gboolean(WebKitWebView*, WebKitLoadEvent, gchar*, GError*)>(
      view, "load-failed", [&assets](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*) -> gboolean {
        return !isShellPageUrl(assets, uri);
      });
}

}  // namespace

Result<ShellWebView> createShellWebView(const ApplicationContext& context, const TestHooks* hooks) {
  std::string profileProblem;
  GObjectPtr<WebKitWebsiteDataManager> dataManager(
      createPersistentDataManager(context.configuration.identifier, profileProblem));
  // The view holds the context from here on; it is never released before the process ends.
  WebKitWebContext* webContext = createMemoryReleasingWebContext(dataManager.get());
  if (!webContext) return Failure("cannot create the web context");
  useWebProcessSandbox(webContext);
  registerPrivateScheme(webContext, context);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager",
                                            content.get(), "is-controlled-by-automation",
                                            testHooksWantAutomation(hooks), nullptr));
  if (!view) return Failure("cannot create the web view");
  applyTestHooksToContext(hooks, webContext, view);
  enableBrowsingFeatures(hooks, webContext, view);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  chooseRenderingMode(settings);

  guardTopLevelNavigation(view, *context.assets);
  guardDownloadsAndPrinting(view, webContext, context);
  return ShellWebView{view, std::move(profileProblem)};
}

}  // namespace helmark::gtk
