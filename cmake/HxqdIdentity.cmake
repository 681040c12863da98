# The program's identity, one source for the native and the web build: the version from
# package.json, the identifier from settings/identity.json. Included before
# project() so that the project's version is package.json's.

set(_hxqd_identity_file "${CMAKE_CURRENT_LIST_DIR}/../settings/identity.json")
set(_hxqd_package_file "${CMAKE_CURRENT_LIST_DIR}/../package.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_hxqd_identity_file}" "${_hxqd_package_file}")
file(READ "${_hxqd_package_file}" _hxqd_package)
string(JSON HXQD_VERSION GET "${_hxqd_package}" version)
file(READ "${_hxqd_identity_file}" _hxqd_identity)
string(JSON HXQD_APP_ID GET "${_hxqd_identity}" appId)
