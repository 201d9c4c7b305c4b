# Cross-compiles the Windows programs and tests with MinGW-w64 (Debian:
# g++-mingw-w64-x86-64-posix), the posix thread model that std::thread needs.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Everything is linked statically, so an .exe needs only Windows' own DLLs.
# Tests run under Wine; ctest starts them through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(numora_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${numora_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${numora_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${numora_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${numora_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLL beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# wine64 alone installs its loader outside PATH; the wine package adds wine.
find_program(NUMORA_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NUMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMORA_WINE})
endif()
