# zel_add_test(<name> SOURCES <files...> LIBS <targets...> LABELS <labels...> [TIMEOUT <s>]
#              [WAITS_ON_PROGRAMS])
# One Qt Test executable registered with CTest. Offscreen so it runs anywhere;
# the build folder is on PATH-like variables so tests find the binaries.
#
# Every test has a time limit of about three times its own run time here, so
# a hang costs seconds: TIMEOUT, or its line in cmake/TestTimeLimits.cmake.
# Qt Test's watchdog (QTEST_FUNCTION_TIMEOUT) ends a hung test function at
# 60 % of that limit and names the function; a test that hangs after its
# earlier functions have used up their normal third of the limit is still
# named before CTest's limit ends it. No debugger stack dump: attaching gdb
# takes longer than the limit on a busy machine, and the function's name is
# printed before it.
#
# WAITS_ON_PROGRAMS: the test's one long function starts programs (a
# compositor, an installed program) and waits for them to come up and end;
# their run time grows with the machine's load. The watchdog, a clock inside
# the test, would end a slow run at 60 % of the limit on a busy machine, so
# it is left off, and CTest's limit alone ends a hang.
include(${CMAKE_CURRENT_LIST_DIR}/TestTimeLimits.cmake)

# Instrumented builds run slower; their limits grow by this factor.
if(ZEL_SANITIZE OR ZEL_SANITIZE_THREAD)
  set(ZEL_TIME_LIMIT_SCALE 4)
else()
  set(ZEL_TIME_LIMIT_SCALE 1)
endif()

# The sanitizers' settings for every test and the programs it starts. Leak
# checking stays off: Qt keeps global allocations (plugins, codecs, fonts)
# until the process ends. ThreadSanitizer stops a process at its first
# report (exit code 66, which fails the test that started it) and writes
# the report into tsan-reports/ of the build, where scripts/sanitize.sh
# shows it; its suppressions cover Qt's own internals only.
set(ZEL_SANITIZER_ENV "ASAN_OPTIONS=detect_leaks=0")
if(ZEL_SANITIZE_THREAD)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tsan-reports)
  list(APPEND ZEL_SANITIZER_ENV
    "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 log_path=${CMAKE_BINARY_DIR}/tsan-reports/report suppressions=${PROJECT_SOURCE_DIR}/scripts/tsan.supp")
endif()

# Test names read <suite>_<what>, the suite being the folder's kind of test,
# so `ctest -R ^e2e_` picks a suite and a name says where its source lives.
set(ZEL_TEST_SUITES unit gui e2e fault modsim soak package fuzz wine)

function(zel_check_test_name name)
  string(REGEX MATCH "^[a-z0-9]+_" prefix "${name}")
  string(REGEX REPLACE "_$" "" suite "${prefix}")
  if(NOT suite IN_LIST ZEL_TEST_SUITES)
    message(FATAL_ERROR "Test ${name} is not named <suite>_<what> with a suite of: ${ZEL_TEST_SUITES}")
  endif()
endfunction()

# The console runner's tests (named unit_cli_* or e2e_cli_*): each adds itself
# to the zel-runner-tests target, which scripts/sanitize.sh builds for its
# ThreadSanitizer run of ^(unit_cli_|e2e_cli_|soak_), so a new test there is
# never run without having been built.
function(zel_add_test name)
  zel_check_test_name(${name})
  if(name MATCHES "^(unit|e2e)_cli_")
    set_property(GLOBAL APPEND PROPERTY ZEL_RUNNER_TESTS ${name})
  endif()
  cmake_parse_arguments(ARG "WAITS_ON_PROGRAMS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${ZEL_TIME_LIMIT_${name}})
  endif()
  if(NOT ARG_TIMEOUT)
    message(FATAL_ERROR "Test ${name} has no time limit: give it TIMEOUT (about three times its run "
                        "time) or a line in cmake/TestTimeLimits.cmake")
  endif()
  math(EXPR limit "${ARG_TIMEOUT} * ${ZEL_TIME_LIMIT_SCALE}")
  if(ARG_WAITS_ON_PROGRAMS)
    set(functionLimit "")
  else()
    math(EXPR functionLimitMs "${limit} * 600")
    set(functionLimit "QTEST_FUNCTION_TIMEOUT=${functionLimitMs};")
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${limit}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZEL_BUILD_DIR=${CMAKE_BINARY_DIR};ZEL_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ZEL_SANITIZER_ENV};${functionLimit}QTEST_DISABLE_STACK_DUMP=1")
endfunction()
