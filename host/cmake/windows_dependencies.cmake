# What the core and its tests need in a Windows build. A cross-build with
# Debian's MinGW-w64 finds no libraries of the toolchain's own, so each comes
# from the toolchain's root when it is there, else from sources on the build
# machine.

# nlohmann_json is headers only. The build machine's copy is seen through a
# folder of its own: its /usr/include would bring the build machine's C
# library into the build.
find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND)
  find_path(HELMARK_NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT HELMARK_NLOHMANN_JSON_INCLUDE_DIR)
    message(FATAL_ERROR "nlohmann_json not found: install nlohmann-json3-dev, or set HELMARK_NLOHMANN_JSON_INCLUDE_DIR")
  endif()
  set(json_include "${CMAKE_BINARY_DIR}/nlohmann_json/include")
  file(MAKE_DIRECTORY "${json_include}")
  file(CREATE_LINK "${HELMARK_NLOHMANN_JSON_INCLUDE_DIR}/nlohmann" "${json_include}/nlohmann" SYMBOLIC)
  add_library(helmark_nlohmann_json INTERFACE)
  target_include_directories(helmark_nlohmann_json SYSTEM INTERFACE "${json_include}")
  add_library(nlohmann_json::nlohmann_json ALIAS helmark_nlohmann_json)
endif()

# Brotli: the decoder for the core, the encoder for the tests' fixtures,
# compiled from a brotli source tree (the folder that holds c/).
# scripts/test-windows.sh unpacks Debian's brotli source package into
# the build directory and passes it here.
set(HELMARK_BROTLI_SOURCE_DIR "" CACHE PATH "brotli source tree for a Windows build (the folder that holds c/)")
if(NOT EXISTS "${HELMARK_BROTLI_SOURCE_DIR}/c/include/brotli/decode.h")
  message(FATAL_ERROR
          "A Windows build compiles brotli from its sources; HELMARK_BROTLI_SOURCE_DIR "
          "(\"${HELMARK_BROTLI_SOURCE_DIR}\") is no brotli source tree. scripts/test-windows.sh "
          "unpacks Debian's brotli source package and passes it.")
endif()
enable_language(C)
set(brotli_c "${HELMARK_BROTLI_SOURCE_DIR}/c")
file(GLOB brotli_common "${brotli_c}/common/*.c")
file(GLOB brotli_decoder "${brotli_c}/dec/*.c")
file(GLOB brotli_encoder "${brotli_c}/enc/*.c")
add_library(helmark_brotli_decoder STATIC ${brotli_common} ${brotli_decoder})
target_include_directories(helmark_brotli_decoder SYSTEM PUBLIC "${brotli_c}/include")
add_library(helmark_brotli_encoder STATIC EXCLUDE_FROM_ALL ${brotli_encoder})
target_link_libraries(helmark_brotli_encoder PUBLIC helmark_brotli_decoder)
# Their code, their warnings: not ours to fix.
# Their files share private names, so each is compiled on its own.
set_target_properties(helmark_brotli_decoder helmark_brotli_encoder PROPERTIES COMPILE_OPTIONS -w UNITY_BUILD OFF)
