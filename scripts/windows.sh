#!/usr/bin/env bash
# The Windows programs: cross-compiles Numora.exe, Orvanta.exe and Raziz.exe
# with MinGW-w64 in build-win/ (statically linked: no DLL beside them), runs
# the Windows tests under Wine on a virtual X server, packs
# Numora-<version>-win64.zip with the programs and the Italian read-me, and
# makes Numora-<version>-setup.exe of the same files (res/windows/setup.nsi),
# tested under Wine in a fresh prefix.
#
# The program icons are drawn by make_icons of the Linux build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
numora_install_missing g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 zip nsis imagemagick
root="$PWD"

# The icon drawer, and the shared-disk test that drives the Windows
# appending program, from the Linux build.
[ -f build/CMakeCache.txt ] || cmake -S . -B build
cmake --build build -j "$(nproc)" --target make_icons shared_disk_test

[ -f build-win/CMakeCache.txt ] || cmake -S . -B build-win \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DNUMORA_ICON_TOOL="$root/build/res/make_icons"
cmake --build build-win -j "$(nproc)"

# A Wine of the run's own, quiet, with no crash dialog waiting for a click.
# Run by root, Wine would let root past every file permission, which a
# till's Windows user never passes (a read-only archive, a folder no one may
# write in): then the tests run as root without the power to override write
# permissions. Root keeps reaching the clone, wherever it lies, which
# another user ("nobody") cannot when a parent folder is private.
scratch="$(mktemp -d)"
no_override=()
[ "$(id -u)" -ne 0 ] || no_override=(setpriv --bounding-set=-dac_override)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  WINEPREFIX="$scratch/wine" "${no_override[@]}" wineserver -k 2>/dev/null || true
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

"${no_override[@]}" wine wineboot -i >/dev/null 2>&1
"${no_override[@]}" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

"${no_override[@]}" ctest --test-dir build-win --output-on-failure -j "$(nproc)"

# Four Windows tills appending to one archive on a disk that fills up, in a
# Wine of the test's own, started inside the test's mount namespace.
"${no_override[@]}" env NUMORA_WINDOWS_APPEND_LOOP="$root/build-win/tests/append_loop.exe" \
  build/tests/crash/shared_disk_test

# The package: the three programs without their debugging data, and the
# read-me as Notepad opens it on every Windows: a UTF-8 byte-order mark and
# Windows line ends.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)"
package="Numora-$version-win64"
rm -rf "build-win/$package" "build-win/$package.zip"
mkdir -p "build-win/$package"
for program in Numora Orvanta Raziz; do
  x86_64-w64-mingw32-strip -o "build-win/$package/$program.exe" "build-win/editions/$program.exe"
done
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' res/windows/LEGGIMI.txt; } >"build-win/$package/LEGGIMI.txt"
(cd build-win && zip -q -r "$package.zip" "$package")
echo "Windows package: build-win/$package.zip"

# The setup file of the same folder, with Numora's icon, and its test in a
# Wine prefix of its own.
setup="build-win/Numora-$version-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAMS="$root/build-win/$package" \
  -DICON="$root/build-win/res/windows/numora/numora.ico" -DOUTFILE="$root/$setup" res/windows/setup.nsi
"${no_override[@]}" bash tests/windows/setup_test.sh "$setup" "build-win/$package" "$version"
echo "Windows setup: $setup"
