# The platform-free core: configuration, asset serving, policy. Standard C++
# with nlohmann_json and the brotli decoder, nothing of a system or a
# toolkit, so every build (Linux, Windows, the fuzz targets) compiles the
# same sources. helmark_add_core_library(<target>) makes the static library;
# the caller links it to nlohmann_json and the brotli decoder as its
# system provides them.
set(HELMARK_CORE_DIR "${CMAKE_CURRENT_LIST_DIR}/../src/core")
set(HELMARK_CORE_SOURCES
  absolute_uri.cpp
  activation_tokens.cpp
  application_configuration.cpp
  application_context.cpp
  asset_server.cpp
  bounded_json.cpp
  brotli_decompress.cpp
  command_check.cpp
  command_router.cpp
  download_names.cpp
  download_source.cpp
  embedded_asset_set.cpp
  handed_download.cpp
  host_events.cpp
  local_storage_entries.cpp
  local_storage_folder.cpp
  local_storage_fit.cpp
  local_storage_merge.cpp
  log_text.cpp
  media_permission_rule.cpp
  new_window_rule.cpp
  notification_commands.cpp
  notification_flow.cpp
  notification_request.cpp
  page_permission_rule.cpp
  pasted_image.cpp
  portable_file.cpp
  private_origin_url.cpp
  semantic_version.cpp
  shell_capability.cpp
  shown_notifications.cpp
  trusted_origin.cpp
  unshown_notifications.cpp
  user_action_gate.cpp
  utf8_text.cpp
  web_message_envelope.cpp
  window_placement.cpp)
list(TRANSFORM HELMARK_CORE_SOURCES PREPEND "${HELMARK_CORE_DIR}/")

# The one thing the core asks of the system, replacing a file durably
# (core/portable_file.hpp), comes from the back end of the system built for.
if(WIN32)
  set(HELMARK_FILE_REPLACEMENT "${HELMARK_CORE_DIR}/../platform/win32/storage/file_replacement.cpp")
else()
  set(HELMARK_FILE_REPLACEMENT "${HELMARK_CORE_DIR}/../platform/gtk/storage/file_replacement.cpp")
endif()

function(helmark_add_core_library target)
  add_library(${target} STATIC ${HELMARK_CORE_SOURCES})
  target_include_directories(${target} PUBLIC "${HELMARK_CORE_DIR}/..")
  add_library(${target}_file_replacement STATIC "${HELMARK_FILE_REPLACEMENT}")
  target_include_directories(${target}_file_replacement PRIVATE "${HELMARK_CORE_DIR}/..")
  target_link_libraries(${target} PUBLIC ${target}_file_replacement)
endfunction()
