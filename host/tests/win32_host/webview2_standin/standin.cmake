# The static library webview2_standin: a stand-in for the WebView2 runtime's
# COM objects (environment, controller, web view, settings, event arguments)
# that the web-view glue's tests run against under Wine, where no runtime can
# run. The including project provides the SDK's headers as the interface
# target helmark_webview2_sdk and the package folder as
# HELMARK_WEBVIEW2_SDK_DIR (cmake/webview2_sdk.cmake does both).
if(TARGET webview2_standin)
  return()
endif()
if(NOT TARGET helmark_webview2_sdk OR NOT HELMARK_WEBVIEW2_SDK_DIR)
  message(FATAL_ERROR "webview2_standin needs helmark_webview2_sdk and HELMARK_WEBVIEW2_SDK_DIR")
endif()
find_program(NODE node REQUIRED)

set(webview2_standin_dir "${CMAKE_CURRENT_LIST_DIR}")
set(webview2_standin_header "${HELMARK_WEBVIEW2_SDK_DIR}/build/native/include/WebView2.h")
set(webview2_standin_generated "${CMAKE_CURRENT_BINARY_DIR}/webview2_standin_generated")

# The interfaces whose every method the stand-in classes start from as
# E_NOTIMPL (base interfaces come with them).
set(webview2_standin_interfaces
    ICoreWebView2Environment
    ICoreWebView2Controller4
    ICoreWebView2_4
    ICoreWebView2Settings9
    ICoreWebView2Deferral
    ICoreWebView2WebResourceRequestedEventArgs
    ICoreWebView2WebResourceRequest
    ICoreWebView2WebResourceResponse
    ICoreWebView2HttpRequestHeaders
    ICoreWebView2HttpResponseHeaders
    ICoreWebView2HttpHeadersCollectionIterator
    ICoreWebView2WebMessageReceivedEventArgs
    ICoreWebView2NewWindowRequestedEventArgs
    ICoreWebView2PermissionRequestedEventArgs2
    ICoreWebView2ProcessFailedEventArgs2
    ICoreWebView2NavigationStartingEventArgs
    ICoreWebView2NavigationCompletedEventArgs
    ICoreWebView2AcceleratorKeyPressedEventArgs
    ICoreWebView2DownloadStartingEventArgs
    ICoreWebView2DownloadOperation)

add_custom_command(
  OUTPUT "${webview2_standin_generated}/standin_bases.hpp"
  COMMAND "${NODE}" "${webview2_standin_dir}/generate_not_implemented.mjs" "${webview2_standin_header}"
          "${webview2_standin_generated}/standin_bases.hpp" ${webview2_standin_interfaces}
  DEPENDS "${webview2_standin_dir}/generate_not_implemented.mjs" "${webview2_standin_header}"
  COMMENT "Generating the WebView2 stand-in's base classes"
  VERBATIM)

add_library(webview2_standin STATIC
  "${webview2_standin_generated}/standin_bases.hpp"
  "${webview2_standin_dir}/controller.cpp"
  "${webview2_standin_dir}/deferral.cpp"
  "${webview2_standin_dir}/download.cpp"
  "${webview2_standin_dir}/environment.cpp"
  "${webview2_standin_dir}/event_args.cpp"
  "${webview2_standin_dir}/event_handlers.cpp"
  "${webview2_standin_dir}/http_headers.cpp"
  "${webview2_standin_dir}/settings.cpp"
  "${webview2_standin_dir}/standin_object.cpp"
  "${webview2_standin_dir}/web_resource.cpp"
  "${webview2_standin_dir}/web_view.cpp")
# Headers are included as "webview2_standin/<name>.hpp".
target_include_directories(webview2_standin PUBLIC "${webview2_standin_dir}/.." "${webview2_standin_generated}")
target_compile_definitions(webview2_standin PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_compile_options(webview2_standin PRIVATE -Wall -Wextra)
target_link_libraries(webview2_standin PUBLIC helmark_webview2_sdk ole32 user32 uuid)
