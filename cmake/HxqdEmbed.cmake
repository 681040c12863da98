# Build steps that put the front end and the window icon into the shell module (the page scripts
# are compiled in by src/page_scripts/CMakeLists.txt).

# Builds the front end (npm run build -> <build dir>/frontend/) unless HXQD_FRONTEND_DIST names an
# already built folder. Each build folder has a front end of its own, built with its own settings
# file. Sets <dir_var> to the folder to embed and <stamp_var> to a file that changes with it.
function(hxqd_frontend_dist dir_var stamp_var)
  if(HXQD_FRONTEND_DIST)
    get_filename_component(dist "${HXQD_FRONTEND_DIST}" ABSOLUTE)
    # The option stays in the build folder's cache: say so at every configure.
    message(STATUS "Embedding the prebuilt front end in ${dist} (clear with -DHXQD_FRONTEND_DIST=)")
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${dist}/*")
    set(stamp "${CMAKE_BINARY_DIR}/frontend-dist.stamp")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
      DEPENDS ${inputs}
      COMMENT "Using the prebuilt front end in ${dist}")
  else()
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/web/index.html")
      message(FATAL_ERROR "web/index.html is missing, so there is no front end to build yet. "
                          "Configure with -DHXQD_FRONTEND_DIST=<folder> to embed an already built one "
                          "(tests/native/fixtures/dist is a small stand-in).")
    endif()
    find_program(NPM npm REQUIRED)
    set(dist "${CMAKE_BINARY_DIR}/frontend")
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
    list(FILTER inputs EXCLUDE REGEX "\\.test\\.tsx?$")
    set(stamp "${CMAKE_BINARY_DIR}/frontend-build.stamp")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" -E env "HXQD_SETTINGS=${HXQD_SETTINGS}" "HXQD_FRONTEND_OUT=${dist}"
              "${NPM}" run --silent build
      COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
      DEPENDS ${inputs} "${CMAKE_SOURCE_DIR}/vite.config.ts" "${CMAKE_SOURCE_DIR}/package.json"
              "${CMAKE_SOURCE_DIR}/tools/settings.ts" "${HXQD_SETTINGS}"
      COMMENT "Building the front end (vite build -> ${dist})"
      VERBATIM)
  endif()
  set(${dir_var} "${dist}" PARENT_SCOPE)
  set(${stamp_var} "${stamp}" PARENT_SCOPE)
endfunction()

# Brotli-compresses every file of <dist> into <output> defining <function>.
function(hxqd_embed_assets name dist stamp output function)
  get_filename_component(folder "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND hxqd-embed-assets assets "${dist}" "${output}" "${function}" 11
    DEPENDS hxqd-embed-assets "${stamp}"
    COMMENT "Embedding the front end from ${dist}"
    VERBATIM)
endfunction()

# Embeds a test fixture's small front end (every file of <dist>) into <output> defining <function>.
function(hxqd_embed_fixture dist output function)
  get_filename_component(folder "${output}" DIRECTORY)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dist}/*")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND hxqd-embed-assets assets "${dist}" "${output}" "${function}" 11
    DEPENDS hxqd-embed-assets ${files}
    VERBATIM)
endfunction()

function(hxqd_embed_icon icon output function)
  get_filename_component(folder "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND hxqd-embed-icon "${icon}" "${output}" "${function}"
    DEPENDS hxqd-embed-icon "${icon}"
    COMMENT "Embedding the window icon"
    VERBATIM)
endfunction()
