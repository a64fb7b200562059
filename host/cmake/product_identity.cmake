# Reads the product's identity from src/core/product_identity.hpp, the one
# place it is written, into HELMARK_<NAME> variables (HELMARK_APPLICATION_ID
# and so on), so the installed files carry the same values as the code.
set(identity_header "${CMAKE_CURRENT_LIST_DIR}/../src/core/product_identity.hpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${identity_header}")
file(STRINGS "${identity_header}" identity_lines ENCODING UTF-8
     REGEX "^inline constexpr const char\\* [A-Z_]+ = \"[^\"]*\";$")
foreach(line IN LISTS identity_lines)
  if(line MATCHES "^inline constexpr const char\\* ([A-Z_]+) = \"([^\"]*)\";$")
    set(HELMARK_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(name PRODUCT_NAME APPLICATION_IDENTIFIER APPLICATION_VERSION PACKAGE_AUTHORS PACKAGE_DESCRIPTION)
  if(NOT HELMARK_${name})
    message(FATAL_ERROR "${identity_header} defines no ${name}")
  endif()
endforeach()
if(NOT HELMARK_APPLICATION_VERSION MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)")
  message(FATAL_ERROR "APPLICATION_VERSION \"${HELMARK_APPLICATION_VERSION}\" is no semantic version")
endif()
set(HELMARK_NUMERIC_VERSION "${CMAKE_MATCH_1}")
