# How a GoogleTest program becomes tests: on Linux each test case is a test
# of its own; under Wine the program runs once (each Wine start is slow).
include(GoogleTest)

# zq_add_gtest(TARGET [TIMEOUT seconds] [ARGS ...]): the timeout is per test
# case on Linux and for the whole program under Wine.
function(zq_add_gtest target)
  cmake_parse_arguments(TEST "" "TIMEOUT" "ARGS" ${ARGN})
  if(NOT TEST_TIMEOUT)
    set(TEST_TIMEOUT 60)
  endif()
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 ${TEST_ARGS})
    set_tests_properties(${target} PROPERTIES TIMEOUT 900)
  else()
    gtest_discover_tests(${target} EXTRA_ARGS ${TEST_ARGS} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${TEST_TIMEOUT})
  endif()
endfunction()

# Fails when a system header or a higher layer is included where it may not be.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME LayerCheck COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check_layers.py)
endif()
