#!/usr/bin/env bash
# The Windows programs: cross-compiles Numora.exe, Orvanta.exe and Raziz.exe
# with MinGW-w64 in build-win/ (statically linked: no DLL beside them), runs
# the Windows tests under Wine on a virtual X server, and packs
# Numora-<version>-win64.zip with the programs and the Italian read-me.
#
# The program icons are drawn by make_icons of the Linux build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
numora_install_missing g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 zip
root="$PWD"

# The icon drawer, from the Linux build.
[ -f build/CMakeCache.txt ] || cmake -S . -B build
cmake --build build -j "$(nproc)" --target make_icons

[ -f build-win/CMakeCache.txt ] || cmake -S . -B build-win \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DNUMORA_ICON_TOOL="$root/build/res/make_icons"
cmake --build build-win -j "$(nproc)"

# A Wine of the run's own, quiet, with no crash dialog waiting for a click.
# Run by root, Wine lets root past every file permission, which a till's
# Windows user never passes: then the tests run as "nobody".
scratch="$(mktemp -d)"
as_user=()
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  chown nobody "$scratch"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  WINEPREFIX="$scratch/wine" "${as_user[@]}" wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all HOME="$scratch"

# A virtual screen the size of a small till monitor, open to the test user.
display=99
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -ac >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

"${as_user[@]}" wine wineboot -i >/dev/null 2>&1
"${as_user[@]}" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

# ctest keeps its logs in build-win/Testing; the tests themselves write only
# in Wine's own folders.
mkdir -p build-win/Testing
[ ${#as_user[@]} -eq 0 ] || chown -R nobody build-win/Testing
"${as_user[@]}" ctest --test-dir build-win --output-on-failure -j "$(nproc)"
