# What `cmake --install` puts on a Linux desktop and how CPack makes a Debian package of it: the
# program, its desktop entry and AppStream metainfo (both named by the program's identifier), and
# the icon at the icon theme's usual sizes, made at build time from icons/logo.ico, and (built with
# a key) the updates repository's sources entry and keyring (cmake/HxqdUpdates.cmake).

include(GNUInstallDirs)

# HXQD_APP_ID (cmake/HxqdIdentity.cmake) names the desktop entry, the icon, the metainfo and the
# windows' class (WM_CLASS / Wayland app id), which must all agree.
set(HXQD_ICON_SIZES 16 22 24 32 48 64 128)

# Packages the installed program needs at run time beyond the libraries it links (dpkg-shlibdeps
# finds those). One Debian dependency per entry; alternatives with "|". Extend it with
# list(APPEND HXQD_RUNTIME_DEPENDS ...) before this file is included, or below.
list(APPEND HXQD_RUNTIME_DEPENDS
  "libwebkit2gtk-4.1-0"
  # Chinese text needs a CJK font; the look asks for these by name (web/src/styles/base.css).
  "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
# The game page's media plugins (cmake/HxqdRuntimeDependencies.cmake, which the set-up installs too).
list(APPEND HXQD_RUNTIME_DEPENDS ${HXQD_RUNTIME_DEPENDENCIES})

# --- the icon at the theme's sizes -----------------------------------------------------------------
set(_icons_dir "${CMAKE_BINARY_DIR}/icons/hicolor")
set(_icon_files)
foreach(size IN LISTS HXQD_ICON_SIZES)
  list(APPEND _icon_files "${_icons_dir}/${size}x${size}/apps/${HXQD_APP_ID}.png")
endforeach()
add_custom_command(OUTPUT ${_icon_files}
  COMMAND hxqd-theme-icons "${CMAKE_SOURCE_DIR}/icons/logo.ico" "${_icons_dir}" "${HXQD_APP_ID}" ${HXQD_ICON_SIZES}
  DEPENDS hxqd-theme-icons "${CMAKE_SOURCE_DIR}/icons/logo.ico"
  COMMENT "Writing the theme icons"
  VERBATIM)
add_custom_target(hxqd_theme_icons ALL DEPENDS ${_icon_files})

# --- desktop entry and metainfo ----------------------------------------------------------------------
# The metainfo's release list comes from packaging/linux/releases.json, whose newest entry must be
# this build's version (package.json's): the package, the program and the list say one number.
set(_releases_file "${CMAKE_SOURCE_DIR}/packaging/linux/releases.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_releases_file}")
file(READ "${_releases_file}" _releases)
string(JSON _release_count LENGTH "${_releases}" releases)
set(HXQD_METAINFO_RELEASES)
set(_newer)
math(EXPR _last "${_release_count} - 1")
foreach(i RANGE ${_last})
  string(JSON _version GET "${_releases}" releases ${i} version)
  string(JSON _date GET "${_releases}" releases ${i} date)
  if(NOT _version MATCHES "^[0-9][0-9A-Za-z.+~-]*$" OR NOT _date MATCHES "^[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]$")
    message(FATAL_ERROR "${_releases_file}: entry ${i} (${_version}, ${_date}) needs a version and a YYYY-MM-DD date")
  endif()
  if(i EQUAL 0 AND NOT _version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${_releases_file}: the newest entry is ${_version}, but this build is ${PROJECT_VERSION} "
                        "(package.json): add the release's entry at the top")
  endif()
  if(_newer AND NOT _newer VERSION_GREATER _version)
    message(FATAL_ERROR "${_releases_file}: ${_version} follows ${_newer}; list the releases newest first")
  endif()
  set(_newer "${_version}")
  string(APPEND HXQD_METAINFO_RELEASES "\n    <release version=\"${_version}\" date=\"${_date}\"/>")
endforeach()
set(HXQD_DESKTOP_FILE "${CMAKE_BINARY_DIR}/packaging/${HXQD_APP_ID}.desktop")
set(HXQD_METAINFO_FILE "${CMAKE_BINARY_DIR}/packaging/${HXQD_APP_ID}.metainfo.xml")
configure_file("${CMAKE_SOURCE_DIR}/packaging/linux/app.desktop.in" "${HXQD_DESKTOP_FILE}" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/linux/app.metainfo.xml.in" "${HXQD_METAINFO_FILE}" @ONLY)

# --- install ---------------------------------------------------------------------------------------
install(TARGETS hxqd RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS hxqd_shell LIBRARY DESTINATION "${HXQD_SHELL_MODULE_INSTALL_DIR}")
install(TARGETS hxqd_web_process LIBRARY DESTINATION "${HXQD_SHELL_MODULE_INSTALL_DIR}/web-process")
install(FILES "${HXQD_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${HXQD_METAINFO_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${_icons_dir}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

# --- the updates repository's sources entry and keyring ----------------------------------------------
include(HxqdUpdates)

# --- Debian package --------------------------------------------------------------------------------
list(JOIN HXQD_RUNTIME_DEPENDS ", " _depends)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hxqd)
set(CPACK_PACKAGE_VENDOR hxqd)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${HXQD_PRODUCT_NAME} desktop client")
set(CPACK_PACKAGE_DESCRIPTION "Starts ${HXQD_PRODUCT_NAME} in game-styled windows: sign in to the platform and play the game page.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "hxqd")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_depends}")
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/packages")
include(CPack)
