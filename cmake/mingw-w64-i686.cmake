# Cross-compiles the 32-bit Windows programs and tests with MinGW-w64
# (Debian: g++-mingw-w64-i686-posix), for the old 32-bit till PCs.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#
# Linked statically as the 64-bit build is; Wine runs the tests through its
# 32-bit half (wine32 of Debian's i386 architecture).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(numora_mingw i686-w64-mingw32)
# Doubles in SSE2 registers, as on x64: the x87 unit's longer registers
# would round some amounts differently from the C library's reading of
# the same text. Every PC that runs Windows 7 or later has SSE2 but the
# very oldest Pentium III and Athlon XP ones.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
