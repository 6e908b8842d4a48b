# The layers of src/ and what each may include: its own headers and those of the layers it is
# built on, nothing above it (the platform adapters know nothing of the window or the monitor).
# The include path is src/ for every layer, so the compiler would find a header of any layer;
# this check is what refuses one from above. It runs on every build in which a file of the layer
# changed, and fails the build naming the file and the include.
#
#   incubator_layer_includes(<target> <layer directory under src> ALLOWED <layer>...)
#
# Run as a script (cmake -P) it checks one directory: -DLAYER=… -DALLOWED=a,b -DSTAMP=file.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
  string(REPLACE "," ";" allowed "${ALLOWED}")
  file(GLOB_RECURSE files "${SOURCE_ROOT}/${LAYER}/*.cpp" "${SOURCE_ROOT}/${LAYER}/*.h")
  set(faults)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*$" "\\1" layer "${line}")
      if(NOT layer IN_LIST allowed)
        file(RELATIVE_PATH shown ${SOURCE_ROOT} ${file})
        string(STRIP "${line}" line)
        list(APPEND faults "  src/${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n" faults)
    string(REPLACE "," ", " shown_allowed "${ALLOWED}")
    message(FATAL_ERROR "src/${LAYER} may include only ${shown_allowed}:\n${faults}")
  endif()
  # Ninja makes the folder of a command's output, Make does not: the check makes its own.
  get_filename_component(stamp_dir "${STAMP}" DIRECTORY)
  file(MAKE_DIRECTORY "${stamp_dir}")
  file(TOUCH ${STAMP})
  return()
endif()

function(incubator_layer_includes target layer)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ALLOWED")
  list(JOIN arg_ALLOWED "," allowed)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${layer}/*.cpp
       ${PROJECT_SOURCE_DIR}/src/${layer}/*.h)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layer_includes/${layer}.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src -DLAYER=${layer}
            -DALLOWED=${allowed} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/LayerIncludes.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/LayerIncludes.cmake
    COMMENT "Checking what src/${layer} includes"
    VERBATIM)
  add_custom_target(${target}_layer_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_includes)
endfunction()
