# Installs the release host like any desktop program (binary, desktop entry,
# hicolor icons, AppStream metainfo, copyright and changelog) and packs it as
# a Debian package: cpack -G DEB. Every name and text comes from the product
# identity (product_identity.cmake) and the release settings.
include(GNUInstallDirs)

set(HELMARK_EXECUTABLE helmark-desktop)
set(HELMARK_PACKAGE_NAME helmark-desktop)
# Debian orders "~" before the release, as semantic versions order a pre-release.
string(REPLACE "-" "~" HELMARK_DEBIAN_VERSION "${HELMARK_APPLICATION_VERSION}")

file(READ "${CMAKE_CURRENT_BINARY_DIR}/release-settings.json" release_settings)
string(JSON HELMARK_COMPANY_SITE_URL GET "${release_settings}" COMPANY_SITE_URL)
string(JSON company_domain GET "${release_settings}" COMPANY_DOMAIN)
set(HELMARK_PACKAGE_MAINTAINER "${HELMARK_PACKAGE_AUTHORS} <desktop@${company_domain}>" CACHE STRING
    "Maintainer of the Debian package: name and mail address")
set(HELMARK_SCREENSHOT_URL "${HELMARK_COMPANY_SITE_URL}desktop/screenshot.png" CACHE STRING
    "Address of the screenshot named in the AppStream metainfo")
# SOURCE_DATE_EPOCH, when set, makes these reproducible.
string(TIMESTAMP HELMARK_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP HELMARK_COPYRIGHT_YEAR "%Y" UTC)

# The long description, one paragraph per block of description.txt.
set(description_file "${CMAKE_CURRENT_SOURCE_DIR}/packaging/description.txt")
file(READ "${description_file}" description_text)
string(STRIP "${description_text}" description_text)
string(REPLACE "\n\n" ";" description_paragraphs "${description_text}")
set(HELMARK_METAINFO_DESCRIPTION "")
foreach(paragraph IN LISTS description_paragraphs)
  string(APPEND HELMARK_METAINFO_DESCRIPTION "    <p>${paragraph}</p>\n")
endforeach()
string(REPLACE ";" "\n.\n" debian_description "${description_paragraphs}")

set(packaging_dir "${CMAKE_CURRENT_BINARY_DIR}/packaging")
set(desktop_entry "${packaging_dir}/${HELMARK_APPLICATION_IDENTIFIER}.desktop")
set(metainfo "${packaging_dir}/${HELMARK_APPLICATION_IDENTIFIER}.metainfo.xml")
configure_file(packaging/desktop-entry.desktop.in "${desktop_entry}" @ONLY)
configure_file(packaging/metainfo.xml.in "${metainfo}" @ONLY)
configure_file(packaging/copyright.in "${packaging_dir}/copyright" @ONLY)
configure_file(packaging/changelog.in "${packaging_dir}/changelog" @ONLY)

# Icons for the hicolor theme, rendered from the brand mark at every size that
# launchers, docks and task switchers ask for.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(brand_mark "${CMAKE_CURRENT_SOURCE_DIR}/icons/brand-mark.svg")
set(icon_outputs "")
foreach(size 16 22 24 32 48 64 96 128 256 512)
  set(icon "${packaging_dir}/hicolor/${size}x${size}/apps/${HELMARK_APPLICATION_IDENTIFIER}.png")
  add_custom_command(
    OUTPUT "${icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${packaging_dir}/hicolor/${size}x${size}/apps"
    COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} "${brand_mark}" -o "${icon}"
    DEPENDS "${brand_mark}"
    VERBATIM)
  list(APPEND icon_outputs "${icon}")
endforeach()
add_custom_command(
  OUTPUT "${packaging_dir}/changelog.gz"
  COMMAND "${GZIP}" -9nkf "${packaging_dir}/changelog"
  DEPENDS "${packaging_dir}/changelog"
  VERBATIM)
add_custom_target(helmark_install_files ALL DEPENDS ${icon_outputs} "${packaging_dir}/changelog.gz")

install(TARGETS helmark-desktop RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${desktop_entry}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${packaging_dir}/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${brand_mark}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${HELMARK_APPLICATION_IDENTIFIER}.svg")
install(FILES "${packaging_dir}/copyright" "${packaging_dir}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${HELMARK_PACKAGE_NAME}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${HELMARK_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${HELMARK_DEBIAN_VERSION}")
set(CPACK_PACKAGE_VENDOR "${HELMARK_PACKAGE_AUTHORS}")
# Debian's tools read the synopsis as English words; the product's own
# description stays in it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "desktop client of the customer service back office (${HELMARK_PACKAGE_DESCRIPTION})")
set(CPACK_PACKAGE_DESCRIPTION "${debian_description}")
set(CPACK_PACKAGE_CONTACT "${HELMARK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${HELMARK_COMPANY_SITE_URL}")
# Libraries from the binary itself (dpkg-shlibdeps); besides them a font with
# the Chinese glyphs of the interface, and bubblewrap for the web view's sandbox.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, bubblewrap")
include(CPack)
