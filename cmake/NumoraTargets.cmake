# One helper per kind of target keeps the folders' CMakeLists to a line each.

# numora_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [LAUNCHER <command...>])
# A GoogleTest program registered with CTest. GUI tests get a main that runs
# a QApplication, and run on Qt's offscreen platform so they need no display.
# A LAUNCHER starts the program (a virtual X server for a desktop theme).
function(numora_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;LAUNCHER" ${ARGN})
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
  if(ARG_GUI)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;QT_ENABLE_HIGHDPI_SCALING=0")
  endif()
endfunction()
