# Page scripts are compiled in as texts. helmark_embed_page_scripts(<target>
# <script>...) makes the static library <target> of one generated source with
# every script as a std::string_view in helmark::page_scripts, named after its
# file (bridge-world.js: bridge_world), and one generated header declaring them
# all, included as "generated/page_scripts.hpp". The texts are taken as written
# (embed_page_scripts.cmake), except for one name put in at build time:
# __HELMARK_PRIVATE_ORIGIN__ becomes the private origin as a string literal,
# read from the one line that writes it in src/platform/gtk/web_view/private_origin.hpp.
set(HELMARK_EMBED_PAGE_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/embed_page_scripts.cmake")
set(HELMARK_PRIVATE_ORIGIN_HEADER "${CMAKE_CURRENT_LIST_DIR}/../src/platform/gtk/web_view/private_origin.hpp")

function(helmark_embed_page_scripts target)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(scripts)
  foreach(script IN LISTS ARGN)
    get_filename_component(script "${script}" ABSOLUTE)
    list(APPEND scripts "${script}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}/generated/page_scripts.hpp" "${out}/page_scripts.cpp"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT_DIR=${out}" "-DORIGIN_HEADER=${HELMARK_PRIVATE_ORIGIN_HEADER}"
            -P "${HELMARK_EMBED_PAGE_SCRIPTS}" -- ${scripts}
    DEPENDS ${scripts} "${HELMARK_EMBED_PAGE_SCRIPTS}" "${HELMARK_PRIVATE_ORIGIN_HEADER}"
    COMMENT "Embedding the page scripts (${target})"
    VERBATIM)
  add_library(${target} STATIC "${out}/page_scripts.cpp" "${out}/generated/page_scripts.hpp")
  target_include_directories(${target} PUBLIC "${out}")
endfunction()
