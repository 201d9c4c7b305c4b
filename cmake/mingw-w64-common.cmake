# What both MinGW-w64 toolchain files share, once they have set
# CMAKE_SYSTEM_PROCESSOR and numora_mingw (the compilers' prefix).
set(CMAKE_SYSTEM_NAME Windows)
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

# wine64 alone installs its loader outside PATH; the wine package adds wine,
# which starts 32-bit and 64-bit programs alike once wine32 is installed.
find_program(NUMORA_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NUMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMORA_WINE})
endif()
