# cmake -DOUTPUT_DIR=<dir> -DORIGIN_HEADER=<file> -P embed_page_scripts.cmake -- <script>...
# Writes <dir>/generated/page_scripts.hpp and <dir>/page_scripts.cpp (see
# page_scripts.cmake). The texts are read and written, never configured, so
# "@NAME@" or "${NAME}" in a script stays as it is.
file(READ "${ORIGIN_HEADER}" header)
if(NOT header MATCHES "\ninline constexpr char kPrivateOrigin\\[\\] = \"([^\"\n]+)\";\n")
  message(FATAL_ERROR "${ORIGIN_HEADER} must write kPrivateOrigin on one line")
endif()
set(origin_literal "\"${CMAKE_MATCH_1}\"")

set(declarations "")
set(definitions "")
set(script_arguments OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  set(script "${CMAKE_ARGV${i}}")
  if(script_arguments)
    get_filename_component(name "${script}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${name}" name)
    file(READ "${script}" text)
    string(REPLACE "__HELMARK_PRIVATE_ORIGIN__" "${origin_literal}" text "${text}")
    string(APPEND declarations "extern const std::string_view ${name};  // ${script}\n")
    string(APPEND definitions "const std::string_view ${name} = R\"helmark_js(${text})helmark_js\";\n")
  elseif(script STREQUAL "--")
    set(script_arguments ON)
  endif()
endforeach()

set(namespace_open "namespace helmark::page_scripts {\n\n")
set(namespace_close "\n}  // namespace helmark::page_scripts\n")
set(notice "// Generated from the page scripts by embed_page_scripts.cmake; do not edit.\n")
file(WRITE "${OUTPUT_DIR}/generated/page_scripts.hpp"
     "${notice}#pragma once\n\n#include <string_view>\n\n${namespace_open}${declarations}${namespace_close}")
file(WRITE "${OUTPUT_DIR}/page_scripts.cpp"
     "${notice}#include \"generated/page_scripts.hpp\"\n\n${namespace_open}${definitions}${namespace_close}")
