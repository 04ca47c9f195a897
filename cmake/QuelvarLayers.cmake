# The checked folders of plugin/ and host/: each folder is a library that
# declares the folders of its tree it uses, and an include of a header from
# any other folder of that tree, or from the other tree, fails the build
# (cmake/CheckIncludes.cmake runs before the library compiles). sdk/ is
# checked the same way, as one folder that may include platform/ alone.

# What every folder of both trees may include besides its own tree: the
# window system and the player's API.
set(QUELVAR_SHARED_ROOTS platform sdk)

# quelvar_layer_allowed(<root> <name> <depends>...): records what <root>/<name>
# may include, the folders it declares and all they may include, and returns
# it in QUELVAR_LAYER_ALLOWED.
function(quelvar_layer_allowed root name)
  set(allowed ${ARGN})
  foreach(dep ${ARGN})
    get_property(below GLOBAL PROPERTY QUELVAR_LAYER_${root}_${dep}_ALLOWED)
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY QUELVAR_LAYER_${root}_${name}_ALLOWED ${allowed})
  set(QUELVAR_LAYER_ALLOWED ${allowed} PARENT_SCOPE)
endfunction()

# quelvar_check_layer_includes(<root> <name> <folder> <target>
#                              [ALLOWED <folder>...] [ROOTS <top folder>...])
# Adds <target>_includes, which runs the check over <folder>'s sources, and
# makes <target> wait for it. ROOTS: the top folders besides <root> that it
# may include (QUELVAR_SHARED_ROOTS when not given).
function(quelvar_check_layer_includes root name folder target)
  cmake_parse_arguments(ARG "" "" "ALLOWED;ROOTS" ${ARGN})
  if(NOT ARG_ROOTS)
    set(ARG_ROOTS ${QUELVAR_SHARED_ROOTS})
  endif()
  file(GLOB checked CONFIGURE_DEPENDS "${folder}/*.h" "${folder}/*.cc")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_includes.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DSUBSYSTEM=${name} -DFOLDER=${folder}
            "-DALLOWED=${ARG_ALLOWED}" "-DROOTS=${ARG_ROOTS}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${checked} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking what ${root}/${name} includes"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# quelvar_layer_library(<root> <target> <name> [DEPENDS <folder>...]
#                       [LIBRARIES <target>...] [EXCLUDE <regex>])
# The static library <target> of every non-test source of <root>/<name>
# (less the sources EXCLUDE matches), linked to the window system, the
# player's API, the libraries of the folders it DEPENDS on (named as
# <target> is, with their folder names in place of <name>) and LIBRARIES,
# and checked to include only what those allow.
function(quelvar_layer_library root target name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPENDS;LIBRARIES" ${ARGN})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  quelvar_layer_allowed(${root} ${name} ${ARG_DEPENDS})
  string(REGEX REPLACE "${name}$" "" prefix ${target})
  set(linked "")
  foreach(dep ${ARG_DEPENDS})
    list(APPEND linked ${prefix}${dep})
  endforeach()
  quelvar_sources(sources ${folder})
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC quelvar_platform quelvar_sdk ${linked} ${ARG_LIBRARIES})
  quelvar_check_layer_includes(${root} ${name} ${folder} ${target}
    ALLOWED ${QUELVAR_LAYER_ALLOWED})
endfunction()
