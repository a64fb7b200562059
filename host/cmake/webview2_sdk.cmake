# The WebView2 SDK, one pinned version of the NuGet package, restored with the
# dotnet client into the build folder at configure time. Gives the imported
# target helmark_webview2_sdk (the SDK's native headers, seen through a shim
# for MinGW's header names) and HELMARK_WEBVIEW2_LOADER_DLL, the x64
# redistributable loader that ships beside the executable.
set(HELMARK_WEBVIEW2_VERSION 1.0.4314.35)
set(webview2_packages "${CMAKE_BINARY_DIR}/nuget-packages")
set(webview2_root "${webview2_packages}/microsoft.web.webview2/${HELMARK_WEBVIEW2_VERSION}")
if(NOT EXISTS "${webview2_root}/build/native/include/WebView2.h")
  find_program(DOTNET dotnet)
  if(NOT DOTNET)
    message(FATAL_ERROR "The Windows build restores the WebView2 SDK with the dotnet client, which is not on PATH: "
                        "install the .NET SDK (https://dotnet.microsoft.com/download).")
  endif()
  message(STATUS "Restoring Microsoft.Web.WebView2 ${HELMARK_WEBVIEW2_VERSION}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
            "${DOTNET}" restore "${CMAKE_CURRENT_LIST_DIR}/../src/platform/win32/sdk/webview2-sdk.csproj"
            --packages "${webview2_packages}" "-p:WebView2Version=${HELMARK_WEBVIEW2_VERSION}"
            "-p:BaseIntermediateOutputPath=${CMAKE_BINARY_DIR}/webview2-restore/"
            "-p:MSBuildProjectExtensionsPath=${CMAKE_BINARY_DIR}/webview2-restore/"
    RESULT_VARIABLE restored OUTPUT_VARIABLE restore_output ERROR_VARIABLE restore_output)
  if(NOT restored EQUAL 0 OR NOT EXISTS "${webview2_root}/build/native/include/WebView2.h")
    message(FATAL_ERROR "Restoring Microsoft.Web.WebView2 ${HELMARK_WEBVIEW2_VERSION} failed:\n${restore_output}")
  endif()
endif()

add_library(helmark_webview2_sdk INTERFACE)
target_include_directories(helmark_webview2_sdk SYSTEM INTERFACE
                           "${CMAKE_CURRENT_LIST_DIR}/../src/platform/win32/sdk/include-shim"
                           "${webview2_root}/build/native/include")
set(HELMARK_WEBVIEW2_SDK_DIR "${webview2_root}" CACHE INTERNAL "the restored WebView2 SDK")
set(HELMARK_WEBVIEW2_LOADER_DLL "${webview2_root}/runtimes/win-x64/native/WebView2Loader.dll")
set(HELMARK_WEBVIEW2_LICENSE "${webview2_root}/LICENSE.txt")
