#!/usr/bin/env bash
# The Windows programs: cross-compiles Numora.exe, Orvanta.exe and Raziz.exe
# with MinGW-w64 for x64 in build-win/ and for x86 in build-win32/
# (statically linked: no DLL beside them), runs the Windows tests under Wine
# on a virtual X server (the x86 half lean, where it repeats the x64 one),
# packs Numora-<version>-win64.zip and Numora-<version>-win32.zip with the
# programs and the Italian read-me, and makes Numora-<version>-setup.exe of
# both (res/windows/setup.nsi), tested under Wine in a fresh 64-bit prefix
# and a fresh 32-bit one.
#
# The program icons are drawn by make_icons of the Linux build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
# Wine's 32-bit half comes from Debian's i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" -eq 0 ]; then dpkg --add-architecture i386; else sudo dpkg --add-architecture i386; fi
fi
numora_install_missing g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 g++-mingw-w64-i686-posix \
  binutils-mingw-w64-i686 wine wine64 wine32:i386 zip nsis imagemagick
root="$PWD"

# The icon drawer, and the Linux tools that Windows tests use (the
# shared-disk test that drives the Windows appending program, the slow
# folder), from the Linux build.
[ -f build/CMakeCache.txt ] || cmake --preset default
cmake --build build -j "$(nproc)" --target make_icons shared_disk_test slow_folder

# CMakePresets.json's two Windows builds: everything for x64; for x86 the
# programs and the tests labelled x86, which differ by the machine's word
# (the toolkit-free rules, the file layer, the dialogs).
[ -f build-win/CMakeCache.txt ] || cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
[ -f build-win32/CMakeCache.txt ] || cmake --preset windows-x86
cmake --build --preset windows-x86 -j "$(nproc)"

# Each program needs only Windows' own DLLs, every one there since Windows 7.
for program in build-win/editions/*.exe build-win32/editions/*.exe; do
  x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p' | while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | comdlg32.dll | shell32.dll | ole32.dll | msvcrt.dll) ;;
      *) echo "$program needs $dll" >&2; exit 1 ;;
    esac
  done
done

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
# A network drive, as a shop maps its server's share to a letter: Wine
# calls a letter one when HKLM\Software\Wine\Drives says "network" (in the
# 64-bit view of the registry), once its mount manager starts again.
mkdir -p "$scratch/network"
for letter in n o p q r s t u v w x y; do [ -e "$WINEPREFIX/dosdevices/$letter:" ] || break; done
ln -s "$scratch/network" "$WINEPREFIX/dosdevices/$letter:"
"${no_override[@]}" wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /t REG_SZ /d network /f /reg:64 >/dev/null 2>&1
"${no_override[@]}" wineserver -k 2>/dev/null || true
"${no_override[@]}" wineserver -w 2>/dev/null || true
export NUMORA_NETWORK_DRIVE="${letter^^}:"
# Wine's server and its services started once, before the tests start
# their programs side by side, and kept until the run ends: not raced for
# by the first of them.
"${no_override[@]}" wineserver -p
"${no_override[@]}" wine cmd /c exit >/dev/null 2>&1

# Every x64 test but the setup file's: among them Numora.exe on a share
# that stops answering and four Windows tills filling one disk, which use
# the Linux build's tools.
"${no_override[@]}" ctest --preset windows -j "$(nproc)"
# The x86 programs under WOW64: the tests labelled x86, and the key
# table's sales.
"${no_override[@]}" ctest --preset windows-x86 -j "$(nproc)"

# The packages: the three programs of each kind without their debugging
# data, and the read-me as Notepad opens it on every Windows: a UTF-8
# byte-order mark and Windows line ends.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)"
for kind in win64 win32; do
  case "$kind" in win64) tree=build-win strip=x86_64-w64-mingw32-strip ;; win32) tree=build-win32 strip=i686-w64-mingw32-strip ;; esac
  package="Numora-$version-$kind"
  rm -rf "build-win/$package" "build-win/$package.zip"
  mkdir -p "build-win/$package"
  for program in Numora Orvanta Raziz; do
    "$strip" -o "build-win/$package/$program.exe" "$tree/editions/$program.exe"
  done
  { printf '\xef\xbb\xbf'; sed 's/$/\r/' res/windows/LEGGIMI.txt; } >"build-win/$package/LEGGIMI.txt"
  (cd build-win && zip -q -r "$package.zip" "$package")
  echo "Windows package: build-win/$package.zip"
done

# The setup file of both, with Numora's icon, and its test in a 64-bit Wine
# prefix and in a 32-bit one, each of its own.
setup="build-win/Numora-$version-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAMS64="$root/build-win/Numora-$version-win64" \
  -DPROGRAMS32="$root/build-win/Numora-$version-win32" \
  -DICON="$root/build-win/res/windows/numora/numora.ico" -DOUTFILE="$root/$setup" res/windows/setup.nsi
"${no_override[@]}" ctest --preset windows-setup
echo "Windows setup: $setup"
