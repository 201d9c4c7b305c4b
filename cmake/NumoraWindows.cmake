# The Windows build: GoogleTest built from the sources libgtest-dev installs,
# with the same MinGW flags as everything else; it names its targets
# GTest::gtest and GTest::gtest_main itself.
set(numora_gtest_src /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${numora_gtest_src} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Wide-character Win32 interfaces, and no min/max macros in the way of <algorithm>.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
