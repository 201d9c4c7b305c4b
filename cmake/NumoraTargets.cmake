# One helper per kind of target keeps the folders' CMakeLists to a line each.

# numora_timeout(<test> <seconds>)
# Every test has a time limit, a few times its usual length, so that one
# that hangs fails in time rather than stalling the run. The sanitizers make
# a program several times slower, and stretch every limit alike.
function(numora_timeout test seconds)
  set(scale 1)
  if(NUMORA_SANITIZE OR NUMORA_TSAN)
    set(scale 4)
  endif()
  math(EXPR limit "${seconds} * ${scale}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
  set_property(GLOBAL APPEND PROPERTY NUMORA_TIMED_TESTS ${test})
  get_property(labels TEST ${test} PROPERTY LABELS)
  if(WIN32 AND NOT "wine" IN_LIST labels)
    numora_labels(${test} wine)
  endif()
endfunction()

# numora_labels(<test> <labels...>)
# What ctest picks tests by (ctest -L, the test presets): x86, the tests
# also run for 32-bit Windows, whose build target x86_tests makes them;
# setup, the setup file's, which needs scripts/windows.sh's packages; slow,
# those that take more than ten seconds. Every test of the Windows build
# runs under Wine and is labelled wine (numora_timeout).
function(numora_labels test)
  set_property(TEST ${test} APPEND PROPERTY LABELS ${ARGN})
endfunction()
if(NOT TARGET x86_tests)
  add_custom_target(x86_tests)
endif()

# numora_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [LAUNCHER <command...>]
#             [TIMEOUT <seconds>] [LABELS <labels...>])
# A GoogleTest program registered with CTest. GUI tests get a main that runs
# a QApplication, and run on Qt's offscreen platform so they need no display.
# A LAUNCHER starts the program (a virtual X server for a desktop theme).
# TIMEOUT is its limit (numora_timeout), 30 s unless said (60 s under
# Wine): most take well under a second, but Wine's server is shared by the
# run's tests, and one's heavy file work holds the others up (24 s measured
# beside odd_archive_test).
function(numora_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LAUNCHER;LABELS" ${ARGN})
  if(ARG_GUI)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/gui/gui_main.cpp
                   ${PROJECT_SOURCE_DIR}/tests/gui/qt_pool_inline.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test GTest::gtest)
  else()
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  endif()
  if(ARG_LAUNCHER)
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  else()
    # By target name, so that a cross build's emulator (wine) starts it.
    add_test(NAME ${name} COMMAND ${name})
  endif()
  # A test that skips (the machine cannot make what it needs) reads as
  # skipped, not as passed (tests/test_main.h).
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 30)
    if(WIN32)
      set(ARG_TIMEOUT 60)
    endif()
  endif()
  numora_timeout(${name} ${ARG_TIMEOUT})
  if(ARG_LABELS)
    numora_labels(${name} ${ARG_LABELS})
  endif()
  if("x86" IN_LIST ARG_LABELS)
    add_dependencies(x86_tests ${name})
  endif()
  if(ARG_GUI)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;QT_ENABLE_HIGHDPI_SCALING=0")
  endif()
endfunction()

# numora_require_timeouts(<folder>)
# Fails the configure when a test in the folder or below it was given no
# limit through numora_timeout.
function(numora_require_timeouts folder)
  get_property(timed GLOBAL PROPERTY NUMORA_TIMED_TESTS)
  get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(NOT test IN_LIST timed)
      message(FATAL_ERROR "test ${test} has no time limit (numora_timeout)")
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    numora_require_timeouts(${sub})
  endforeach()
endfunction()
