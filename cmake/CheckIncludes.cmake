# cmake -DROOT=<plugin|host|sdk> -DSUBSYSTEM=<name> -DFOLDER=<dir> -DALLOWED=<a;b;...>
#       -DROOTS=<x;y> -DSTAMP=<file> -P CheckIncludes.cmake
#
# Fails when a source or header of the subsystem ROOT/SUBSYSTEM in FOLDER
# (tests aside: they, and their support in testing/, may use everything) includes a
# header of another ROOT folder that is not in ALLOWED, the subsystems it
# declares it depends on, directly or through them; or a header of any top
# folder of the project other than ROOT and ROOTS (the player and the
# plug-in never see each other's code; the player's API sees neither). On
# success it touches STAMP.
cmake_minimum_required(VERSION 3.20)
file(GLOB files "${FOLDER}/*.h" "${FOLDER}/*.cc")
set(wrong "")
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  if(name MATCHES "_test\\.cc$")
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
  foreach(line ${lines})
    string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/(([a-z_]+)/)?" matched "${line}")
    set(top ${CMAKE_MATCH_1})
    set(used ${CMAKE_MATCH_3})
    if(top STREQUAL ROOT)
      if(used AND NOT used STREQUAL SUBSYSTEM AND NOT used IN_LIST ALLOWED)
        string(APPEND wrong
               "\n  ${name}: ${line}  (${ROOT}/${used} is not below ${ROOT}/${SUBSYSTEM})")
      endif()
    elseif(NOT top IN_LIST ROOTS)
      string(APPEND wrong "\n  ${name}: ${line}  (${ROOT}/ never includes ${top}/)")
    endif()
  endforeach()
endforeach()
if(wrong)
  string(REPLACE ";" ", " allowed_text "${ALLOWED}")
  if(NOT allowed_text)
    set(allowed_text "no other folder of ${ROOT}/")
  endif()
  string(REPLACE ";" "/, " roots_text "${ROOTS}")
  message(FATAL_ERROR "${ROOT}/${SUBSYSTEM} includes a header it may not use:${wrong}\n"
                      "${ROOT}/${SUBSYSTEM} may use: ${allowed_text}, and ${roots_text}/"
                      " (docs/ARCHITECTURE.md)")
endif()
file(TOUCH ${STAMP})
