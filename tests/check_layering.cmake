# Fails when a file under src/platform includes one of the application's
# headers (app/, web/, share/, screens/, support/, shell/) or any other quoted
# header that is not the platform's own, and when the leaf headers
# app/AppConfig.h and app/Globals.h include anything of the application.
set(offences "")

# Adds every quoted include of `file` that is not a platform header.
function(check_only_platform_includes file note)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "^platform/")
      file(RELATIVE_PATH where "${SOURCE_DIR}" "${file}")
      string(APPEND offences "  ${where}: #include \"${header}\"${note}\n")
    endif()
  endforeach()
  set(offences "${offences}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp"
     "${SOURCE_DIR}/platform/*.c")
if(files STREQUAL "")
  message(FATAL_ERROR "no platform sources under ${SOURCE_DIR}/platform")
endif()
foreach(file IN LISTS files)
  check_only_platform_includes("${file}" "")
endforeach()

# The process-wide configuration and values are leaves that every layer of
# the application may include: they include nothing of the application.
foreach(file "${SOURCE_DIR}/app/AppConfig.h" "${SOURCE_DIR}/app/Globals.h")
  check_only_platform_includes("${file}" " (a leaf header)")
endforeach()

if(offences)
  message(FATAL_ERROR "layering broken:\n${offences}")
endif()
