#include "platform/win32/web_view/asset_responses.hpp"

#include <shlwapi.h>

#include <string>

#include "core/asset_server.hpp"
#include "core/private_origin_url.hpp"
#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/com_callback.hpp"
#include "platform/win32/web_view/private_origin.hpp"

namespace helmark::win32 {
namespace {

std::wstring headerLines(const AssetResponse& asset) {
  std::string lines;
  for (const auto& [name, value] : assetResponseHeaders(asset)) lines += name + ": " + value + "\r\n";
  return toUtf16(lines);
}

HRESULT answer(ICoreWebView2Environment* environment, const ApplicationContext& context,
               ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(&request)) || !request) return S_OK;
  CoTaskText uri;
  if (FAILED(request->get_Uri(uri.out()))) return S_OK;
  const std::string address = toUtf8(uri.get());
  const std::optional<std::string_view> path = pathOnOrigin(address, kPrivateOrigin);
  if (!path) return S_OK;  // the filter's pattern is wider than the origin's rule
  const AssetResponse asset =
      serveEmbeddedAsset(*context.assets, context.configuration.securityPolicy, std::string(*path));
  const ComPtr<IStream> body = adopt(SHCreateMemStream(asset.body.data(), static_cast<UINT>(asset.body.size())));
  if (!body) return E_OUTOFMEMORY;
  ComPtr<ICoreWebView2WebResourceResponse> response;
  const HRESULT made =
      environment->CreateWebResourceResponse(body.Get(), 200, L"OK", headerLines(asset).c_str(), &response);
  if (FAILED(made)) return made;
  return args->put_Response(response.Get());
}

}  // namespace

void answerFromEmbeddedAssets(ICoreWebView2* view, ICoreWebView2Environment* environment,
                              const ApplicationContext& context) {
  view->AddWebResourceRequestedFilter(kPrivateOriginFilter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  ComPtr<ICoreWebView2Environment> kept(environment);
  EventRegistrationToken token;
  view->add_WebResourceRequested(
      makeCallback<ICoreWebView2WebResourceRequestedEventHandler>(
          IID_ICoreWebView2WebResourceRequestedEventHandler,
          [kept, &context](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            return answer(kept.Get(), context, args);
          })
          .Get(),
      &token);
}

}  // namespace helmark::win32
