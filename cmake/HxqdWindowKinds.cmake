# The program's windows, declared once in settings/windows.json (the web build reads the same file):
# writes config/window_kinds.hpp, one constant per window kind, with the options a kind leaves out
# at the defaults of config::WindowSettings.

set(_hxqd_windows_file "${CMAKE_CURRENT_LIST_DIR}/../settings/windows.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_hxqd_windows_file}")
file(READ "${_hxqd_windows_file}" _hxqd_windows)

# One kind's value of `key`, or `default` when the declaration leaves it out.
function(_hxqd_window_value out kind key default)
  string(JSON value ERROR_VARIABLE missing GET "${_hxqd_windows}" "${kind}" "${key}")
  if(missing)
    set(value "${default}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(_hxqd_bool out value)
  if(value)
    set(${out} true PARENT_SCOPE)
  else()
    set(${out} false PARENT_SCOPE)
  endif()
endfunction()

set(HXQD_WINDOW_KINDS "")
foreach(kind IN ITEMS launcher gameWindow exit)
  string(JSON _label ERROR_VARIABLE _missing GET "${_hxqd_windows}" "${kind}" label)
  if(_missing)
    message(FATAL_ERROR "settings/windows.json: the window kind `${kind}` has no label")
  endif()
  _hxqd_window_value(_title "${kind}" title "")
  foreach(text IN ITEMS "${_label}" "${_title}")
    if(text MATCHES "[\"\\\\]")
      message(FATAL_ERROR "settings/windows.json: `${kind}`: labels and titles may not hold quotes or backslashes")
    endif()
  endforeach()
  _hxqd_window_value(_width "${kind}" width 800)
  _hxqd_window_value(_height "${kind}" height 600)
  _hxqd_window_value(_theme "${kind}" theme "")
  set(_flags "")
  set(_keys center resizable transparent decorations shadow alwaysOnTop focusedOnSecondLaunch)
  set(_defaults OFF ON OFF ON ON OFF OFF)
  foreach(key default IN ZIP_LISTS _keys _defaults)
    _hxqd_window_value(_value "${kind}" "${key}" "${default}")
    _hxqd_bool(_value "${_value}")
    string(APPEND _flags "    .${key} = ${_value},\n")
  endforeach()
  string(SUBSTRING "${kind}" 0 1 _first)
  string(TOUPPER "${_first}" _first)
  string(SUBSTRING "${kind}" 1 -1 _rest)
  string(APPEND HXQD_WINDOW_KINDS
    "inline constexpr WindowKind k${_first}${_rest}Kind{\n"
    "    .label = \"${_label}\",\n"
    "    .title = \"${_title}\",\n"
    "    .width = ${_width},\n"
    "    .height = ${_height},\n"
    "    .theme = \"${_theme}\",\n"
    "${_flags}};\n\n")
endforeach()
