#include "platform/gtk/web_view/private_scheme.hpp"

#include <libsoup/soup.h>

#include <optional>

#include "core/asset_server.hpp"
#include "core/private_origin_url.hpp"

namespace helmark::gtk {

bool isPrivateOriginUrl(const char* uri) { return uri && isUrlOnOrigin(uri, kPrivateOrigin); }

bool isShellPageUrl(const EmbeddedAssetSet& assets, const char* uri) {
  if (!uri) return false;
  const std::optional<std::string_view> path = pathOnOrigin(uri, kPrivateOrigin);
  return path && servesShellPage(assets, *path);
}

namespace {

void answerRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto& context = *static_cast<const ApplicationContext*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  AssetResponse asset = serveEmbeddedAsset(*context.assets, context.configuration.securityPolicy, path ? path : "/");

  g_autoptr(GBytes) bytes = g_bytes_new(asset.body.data(), asset.body.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset.body.size()));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, asset.contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : assetResponseHeaders(asset))
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void registerPrivateScheme(WebKitWebContext* webContext, const ApplicationContext& context) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPrivateScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPrivateScheme);
  webkit_web_context_register_uri_scheme(webContext, kPrivateScheme, answerRequest,
                                         const_cast<ApplicationContext*>(&context), nullptr);
}

}  // namespace helmark::gtk
