# cmake -DCHECKER=<CheckIncludes.cmake> -DWORK=<dir> -DSHARED_ROOTS=<a;b>
#       -DDESKTOP_ALLOWED=<...> -DRENDER_ALLOWED=<...> -P include_rules_test.cmake
#
# Runs the include check as the build runs it, with the folders' own lists of
# what they may use, over one-file folders: each include below must pass or
# fail the build as its line says. Fails, naming the case, when one does not.
cmake_minimum_required(VERSION 3.20)

set(failures "")
set(count 0)

# check_case(<expect: pass|fail> <root> <subsystem> <allowed> <roots> <include>)
function(check_case expect root subsystem allowed roots include)
  math(EXPR n "${count} + 1")
  set(count ${n} PARENT_SCOPE)
  set(folder ${WORK}/case${n})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/unit.cc "#include \"${include}\"\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DSUBSYSTEM=${subsystem} -DFOLDER=${folder}
            "-DALLOWED=${allowed}" "-DROOTS=${roots}" -DSTAMP=${folder}/stamp -P ${CHECKER}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE said)
  if(result EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expect)
    set(failures
        "${failures}\n  ${root}/${subsystem} including ${include}: it did not ${expect}\n${said}"
        PARENT_SCOPE)
  endif()
endfunction()

check_case(fail host desktop "${DESKTOP_ALLOWED}" "${SHARED_ROOTS}" "host/player/player.h")
check_case(fail host desktop "${DESKTOP_ALLOWED}" "${SHARED_ROOTS}" "host/library/tag_cache.h")
check_case(pass host desktop "${DESKTOP_ALLOWED}" "${SHARED_ROOTS}" "host/desktop/fltk.h")
check_case(pass host desktop "${DESKTOP_ALLOWED}" "${SHARED_ROOTS}" "sdk/player_client.h")
check_case(pass host desktop "${DESKTOP_ALLOWED}" "${SHARED_ROOTS}" "platform/window.h")
check_case(fail host desktop "${DESKTOP_ALLOWED}" "${SHARED_ROOTS}" "plugin/lists/song_queue.h")
check_case(pass plugin render "${RENDER_ALLOWED}" "${SHARED_ROOTS}" "sdk/player_client.h")
check_case(fail plugin render "${RENDER_ALLOWED}" "${SHARED_ROOTS}" "host/player/player.h")
check_case(fail plugin render "${RENDER_ALLOWED}" "${SHARED_ROOTS}" "plugin/server/server.h")
check_case(pass sdk sdk "" "platform" "platform/window.h")
check_case(pass sdk sdk "" "platform" "sdk/player_operations.h")
check_case(fail sdk sdk "" "platform" "plugin/render/escape.h")
check_case(fail sdk sdk "" "platform" "host/player/player.h")
check_case(fail sdk sdk "" "platform" "testing/temp_folder.h")

file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "include rules not kept:${failures}")
endif()
message(STATUS "${count} include cases as the rules say")
