# How an installed package gets the next release: its APT sources entry (deb822) names the updates
# repository of the settings file (updates.repository, updates.suite) and the keyring that signs it,
# which the package ships in /usr/share/keyrings. The keyring is made from the public key given at
# configure time (-DHXQD_UPDATES_KEY=<armoured or binary file>); without one the package ships
# neither. Publishing: tools/publish.sh; the whole story: docs/updates.md.
#
# The entry itself lies in the package's data folder, and /etc/apt/sources.list.d holds a link to it
# (as debian-archive-keyring links its keys into /etc/apt/trusted.gpg.d): removing the package
# removes the link with the keyring. A conffile would outlive a plain remove and leave apt an entry
# whose keyring is gone, which fails every `apt update` on the machine until the package is purged.

set(HXQD_UPDATES_KEY "" CACHE FILEPATH
  "Public key of the updates repository (armoured .asc or binary .gpg); empty: the package ships no sources entry")
set(HXQD_UPDATES_SOURCES "/etc/apt/sources.list.d/${HXQD_APP_ID}.sources")
set(HXQD_UPDATES_KEYRING "/usr/share/keyrings/${HXQD_APP_ID}.gpg")
# Where the link points; the package is installed under /usr.
set(HXQD_UPDATES_SOURCES_TARGET "/usr/share/hxqd/${HXQD_APP_ID}.sources")

set(_updates_dir "${CMAKE_BINARY_DIR}/packaging/updates")
file(REMOVE_RECURSE "${_updates_dir}")
if(NOT HXQD_UPDATES_KEY)
  message(STATUS "Updates: no -DHXQD_UPDATES_KEY given, so the package ships no sources entry and no keyring "
                 "(players then get new releases only by installing each package by hand)")
  return()
endif()

get_filename_component(_key "${HXQD_UPDATES_KEY}" ABSOLUTE)
if(NOT EXISTS "${_key}" OR IS_DIRECTORY "${_key}")
  message(FATAL_ERROR "HXQD_UPDATES_KEY: ${_key} is not a file")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_key}")
find_program(HXQD_GPG gpg REQUIRED)

# A home of its own, so that reading the key neither uses nor changes the builder's keyrings.
set(_home "${_updates_dir}/gnupg")
file(REMOVE_RECURSE "${_home}")
file(MAKE_DIRECTORY "${_home}")
file(CHMOD "${_home}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(_gpg "${HXQD_GPG}" --homedir "${_home}" --batch --quiet --no-tty)

execute_process(COMMAND ${_gpg} --with-colons --show-keys "${_key}"
  OUTPUT_VARIABLE _listing ERROR_VARIABLE _error RESULT_VARIABLE _status)
if(NOT _status EQUAL 0 OR NOT _listing MATCHES "(^|\n)(pub|sec):")
  message(FATAL_ERROR "HXQD_UPDATES_KEY: ${_key} holds no OpenPGP key: ${_error}")
endif()
# Only the public half ever goes into a build folder or a package.
if(_listing MATCHES "(^|\n)(sec|ssb):")
  file(REMOVE_RECURSE "${_updates_dir}")
  message(FATAL_ERROR "HXQD_UPDATES_KEY: ${_key} holds secret key material. Give the public key only "
                      "(gpg --armor --export <key id> > updates.asc) and keep the secret key off the build machine.")
endif()
string(REGEX MATCHALL "(^|\n)fpr:[^\n]*" _fingerprints "${_listing}")
set(_signers)
foreach(_line IN LISTS _fingerprints)
  string(REGEX MATCH "[0-9A-F]+:$" _fpr "${_line}")
  string(REPLACE ":" "" _fpr "${_fpr}")
  list(APPEND _signers "${_fpr}")
endforeach()

# apt reads a .gpg keyring as a binary one: whatever the file's form, write the key that way.
set(HXQD_UPDATES_KEYRING_FILE "${_updates_dir}/${HXQD_APP_ID}.gpg")
execute_process(COMMAND ${_gpg} --import "${_key}" RESULT_VARIABLE _status ERROR_VARIABLE _error)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "HXQD_UPDATES_KEY: gpg could not read ${_key}: ${_error}")
endif()
execute_process(COMMAND ${_gpg} --export --export-options export-minimal --output "${HXQD_UPDATES_KEYRING_FILE}" --yes
  RESULT_VARIABLE _status ERROR_VARIABLE _error)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "HXQD_UPDATES_KEY: could not write the keyring: ${_error}")
endif()
file(REMOVE_RECURSE "${_home}")

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE HXQD_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(HXQD_UPDATES_SOURCES_FILE "${_updates_dir}/${HXQD_APP_ID}.sources")
configure_file("${CMAKE_SOURCE_DIR}/packaging/linux/updates.sources.in" "${HXQD_UPDATES_SOURCES_FILE}" @ONLY)
set(_link "${_updates_dir}/link/${HXQD_APP_ID}.sources")
file(MAKE_DIRECTORY "${_updates_dir}/link")
file(CREATE_LINK "${HXQD_UPDATES_SOURCES_TARGET}" "${_link}" SYMBOLIC)

get_filename_component(_sources_dir "${HXQD_UPDATES_SOURCES}" DIRECTORY)
get_filename_component(_target_dir "${HXQD_UPDATES_SOURCES_TARGET}" DIRECTORY)
get_filename_component(_keyring_dir "${HXQD_UPDATES_KEYRING}" DIRECTORY)
install(FILES "${HXQD_UPDATES_SOURCES_FILE}" DESTINATION "${_target_dir}" COMPONENT updates)
install(FILES "${_link}" DESTINATION "${_sources_dir}" COMPONENT updates)
install(FILES "${HXQD_UPDATES_KEYRING_FILE}" DESTINATION "${_keyring_dir}" COMPONENT updates)
list(JOIN _signers ", " _signers)
message(STATUS "Updates: the package takes new releases from ${HXQD_UPDATES_REPOSITORY} (${HXQD_UPDATES_SUITE}), "
               "signed by ${_signers}")
