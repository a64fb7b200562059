#include "platform/gtk/web_view/shell_web_view.hpp"

#include <filesystem>

#include "platform/gtk/web_view/browsing_features.hpp"
#include "platform/gtk/web_view/file_drops.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_view/memory_release.hpp"
#include "platform/gtk/web_view/private_scheme.hpp"
#include "platform/gtk/web_view/rendering_mode.hpp"
#include "platform/gtk/web_view/web_process_sandbox.hpp"
#include "platform/gtk/storage/cookie_store_check.hpp"
#include "platform/gtk/storage/profile_directory.hpp"

namespace helmark::gtk {

namespace {

// Per-user profile, kept across restarts, so the back office's cookies and
// storage survive.
WebKitWebsiteDataManager* createPersistentDataManager(const std::string& identifier, Result<void>& writable) {
  makeProfilePrivate(identifier);
  const std::filesystem::path data = profileDirectory(identifier);
  const std::filesystem::path cache = profileCacheDirectory(identifier);
  writable = checkProfileWritable(data);
  const std::filesystem::path cookieStore = data / "cookies.sqlite";
  const CookieStoreCheck check = setAsideUnusableCookieStore(cookieStore);
  if (check.outcome == CookieStoreCheck::Outcome::SetAside) {
    g_printerr("cookie store %s is unusable (%s); set aside as %s, starting a fresh one\n", cookieStore.c_str(),
               check.problem.c_str(), check.setAsideAs.c_str());
  } else if (check.outcome == CookieStoreCheck::Outcome::CannotSetAside) {
    g_printerr("cookie store %s is unusable (%s)\n", cookieStore.c_str(), check.problem.c_str());
  }
  makePrivateFile(cookieStore);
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
  Result<void> profileWritable;
  GObjectPtr<WebKitWebsiteDataManager> dataManager(
      createPersistentDataManager(context.configuration.identifier, profileWritable));
  // The view holds the context from here on; it is never released before the process ends.
  WebKitWebContext* webContext = createMemoryReleasingWebContext(dataManager.get());
  if (!webContext) return Failure("cannot create the web context");
  useWebProcessSandbox(webContext);
  registerPrivateScheme(webContext, context);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The back office is the agent's own tool: its sounds (a new visitor's
  // chime) play whenever it plays them, not only right after a click. The
  // engine takes the policy for the whole view, only when it is made.
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager",
                                            content.get(), "website-policies", policies.get(),
                                            "is-controlled-by-automation", testHooksWantAutomation(hooks), nullptr));
  if (!view) return Failure("cannot create the web view");
  applyTestHooksToContext(hooks, webContext, view);
  enableBrowsingFeatures(hooks, webContext, view, profileCacheDirectory(context.configuration.identifier) / "spelling");

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  chooseRenderingMode(settings);

  guardTopLevelNavigation(view, *context.assets);
  takeFileDrops(view);
  return ShellWebView{view, std::move(profileWritable)};
}

}  // namespace helmark::gtk
