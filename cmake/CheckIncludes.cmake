# cmake -DSUBSYSTEM=<name> -DFOLDER=<dir> -DALLOWED=<a;b;...> -DSTAMP=<file> -P CheckIncludes.cmake
#
# Fails when a source or header of the plug-in subsystem in FOLDER (tests and
# their support files aside: tests may use everything) includes a header of
# another plug-in folder that is not in ALLOWED, the subsystems it declares
# it depends on, directly or through them. On success it touches STAMP.
cmake_minimum_required(VERSION 3.20)
file(GLOB files "${FOLDER}/*.h" "${FOLDER}/*.cc")
set(wrong "")
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  if(name MATCHES "_test\\.cc$" OR name MATCHES "_test_support\\.h$")
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"plugin/[a-z_]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"plugin/([a-z_]+)/.*$" "\\1" used "${line}")
    if(NOT used STREQUAL SUBSYSTEM AND NOT used IN_LIST ALLOWED)
      string(APPEND wrong "\n  ${name}: ${line}  (plugin/${used} is not below plugin/${SUBSYSTEM})")
    endif()
  endforeach()
endforeach()
if(wrong)
  string(REPLACE ";" ", " allowed_text "${ALLOWED}")
  message(FATAL_ERROR "plugin/${SUBSYSTEM} includes a header it may not use:${wrong}\n"
                      "plugin/${SUBSYSTEM} may use: ${allowed_text} (docs/ARCHITECTURE.md)")
endif()
file(TOUCH ${STAMP})
