# quelvar_folder_tests(<name> <folder> <libraries>...)
#
# Builds one GoogleTest binary from every *_test.cc in <folder> (not recursive),
# so a unit's tests live beside it and a new test file needs no build edit.
function(quelvar_folder_tests name folder)
  if(NOT QUELVAR_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*_test.cc")
  if(NOT sources)
    message(FATAL_ERROR "${folder} has no *_test.cc for ${name}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE QUELVAR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# quelvar_sources(<out-var> <folder>...): every non-test *.cc of the folders.
function(quelvar_sources out)
  set(result "")
  foreach(folder ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS "${folder}/*.cc")
    list(FILTER found EXCLUDE REGEX "_(test|bench|fuzz)\\.cc$")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
