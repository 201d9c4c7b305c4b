# Cross-compiles the 64-bit Windows programs and tests with MinGW-w64
# (Debian: g++-mingw-w64-x86-64-posix), the posix thread model that
# std::thread needs.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Everything is linked statically, so an .exe needs only Windows' own DLLs.
# Tests run under Wine; ctest starts them through it.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(numora_mingw x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
