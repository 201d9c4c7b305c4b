#!/usr/bin/env bash
# The setup file as a shop's Windows user meets it, in a fresh Wine prefix
# of its own: refused folders; a silent install with its programs, Start-menu
# links and "Programs and Features" entry; a count recorded by Numora started
# from its Start-menu link; an install over a running Numora; the silent
# uninstall keeping the archive; a second install finding it; a temporary
# folder that is a whole drive refusing no folder on it; a folder given
# with ".." kept as the folder it names, and found again by the next setup
# after an uninstall; a new folder where only the drive, or only the share,
# exists.
#
#   setup_test.sh <Numora-<version>-setup.exe> <folder of the programs> <version> win64|win32
#
# win64: a 64-bit prefix, where the setup must install the x64 programs,
# and every check. win32: a 32-bit prefix (WINEARCH=win32), where it must
# install the x86 ones, and Numora records a count; the rest repeats win64.
#
# Needs an X display (scripts/windows.sh runs one); exits 77 (skipped)
# without one.
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under Xvfb, as scripts/windows.sh does"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is missing"; exit 77; }
setup_file="$1"
package="$2"
version="$3"
arch="${4:-win64}"

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/wine" HOME="$scratch/home" WINEDEBUG=-all
# No menu entries on the Linux side, no Mono or Gecko asked for.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
mkdir -p "$HOME"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
[ "$arch" = win32 ] && export WINEARCH=win32
wine wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A Windows path of the prefix's user, and where it lies on this side.
win_var() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
unix_of() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }

setup_win='C:\Numora-setup.exe'
cp "$setup_file" "$WINEPREFIX/drive_c/Numora-setup.exe"
install_win="$(win_var LOCALAPPDATA)\\Programs\\Numora"
install="$(unix_of "$install_win")"
menu="$(unix_of "$(win_var APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Numora")"
desktop="$(unix_of "$(win_var USERPROFILE)\\Desktop")"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Numora'
programs=(Numora Orvanta Raziz)
# A drive of the test's own, on a scratch folder, under a letter the prefix
# does not use.
mkdir -p "$scratch/drive"
for letter in n o p q r s t u v w x y; do [ -e "$WINEPREFIX/dosdevices/$letter:" ] || [ -L "$WINEPREFIX/dosdevices/$letter:" ] || break; done
ln -s "$scratch/drive" "$WINEPREFIX/dosdevices/$letter:"
drive="${letter^^}:"

# Runs a Windows command line as cmd.exe is given it (the setup takes /D=
# unquoted, spaces and all); its exit code.
run() { wine cmd /c "$1" >/dev/null 2>&1; }
# The setup run silently into the folder $2, with $1 (when not empty) for
# the user's temporary folder; its exit code.
setup_with_temp() { run "${1:+set TEMP=$1&& set TMP=$1&& }$setup_win /S /D=$2"; }
registered() { wine reg query "$key" >/dev/null 2>&1; }
# The value $1 of the uninstall entry, as "reg query" shows it.
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
. "$(dirname "$0")/xdo.sh"
# Numora's window open: a count of 3 x 500 recorded with REGISTRA (the
# report's save dialog cancelled: the record is written before it).
record_count() {
  window "Numora 1.0" || { fail "$1: no Numora window"; return 1; }
  sleep 3 # until it takes keys
  xdotool type --delay 60 3
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return Return # note, cash, amount, REGISTRA
  if window "Save As"; then
    keys Escape
    gone "Save As" || fail "$1: the save dialog stayed open"
  else
    fail "$1: no save dialog after REGISTRA"
  fi
}
close_numora() {
  window "Numora 1.0" && keys Escape
  gone "Numora 1.0" || { fail "Numora did not end with Esc"; xdotool search --name '^Numora 1.0$' windowkill %@ 2>/dev/null || true; }
}
# The installed programs are the package's, byte for byte.
installed_whole() {
  local p
  for p in "${programs[@]}"; do cmp -s "$package/$p.exe" "$install/$p.exe" || return 1; done
  cmp -s "$package/LEGGIMI.txt" "$install/LEGGIMI.txt" && [ -f "$install/Uninstall.exe" ]
}
a_line='[0-3][0-9]/[01][0-9]/20[0-9][0-9];[0-2][0-9]:[0-5][0-9];;;;;1\.500,00;;'

# --- On 32-bit Windows: the x86 programs, installed silently, and Numora
# started from its Start-menu link records a count.
if [ "$arch" = win32 ]; then
  [ "$(wine cmd /c 'echo %PROCESSOR_ARCHITECTURE%' 2>/dev/null | tr -d '\r')" = x86 ] || fail "the prefix is not 32-bit"
  run "$setup_win /S" || fail "the silent install on 32-bit Windows failed"
  installed_whole || fail "the installed programs are not the x86 package's"
  file -b "$install/Numora.exe" | grep -q '^PE32 executable' || fail "Numora.exe is $(file -b "$install/Numora.exe")"
  (cd "$scratch" && wine start /unix "$menu/Numora.lnk" >/dev/null 2>&1) || fail "the Start-menu link did not start"
  record_count "Numora on 32-bit Windows"
  close_numora
  grep -qx "$a_line"$'\r' "$install/ArchivioNumora.csv" 2>/dev/null ||
    fail "the count is not in $install/ArchivioNumora.csv: $(cat -A "$install/ArchivioNumora.csv" 2>/dev/null)"
  [ "$failures" -eq 0 ] && echo "all setup checks passed on 32-bit Windows"
  exit $((failures > 0))
fi

# --- The setup file's version block (its UTF-16 texts, each name followed
# by its value) names the project's version.
for name in FileVersion ProductVersion; do
  got="$(strings -el "$setup_file" | grep -A1 -x "$name" | sed -n 2p)"
  [ "$got" = "$version" ] || fail "the setup file's $name is \"$got\", not $version"
done

# --- Folders the programs cannot live in: the setup says so and changes
# nothing. Program Files (refused by name: a shop's user cannot write
# there), a folder no one may write in, and the user's temporary folder,
# which Windows empties with the archives: the prefix's own, and one given
# in 8.3 names (as Windows gives it where a user's name is long) while the
# folder chosen is in long names. Program Files of both kinds, in other
# letters and by their 8.3 names, and a way into the temporary folder
# through "..".
mkdir -p "$scratch/locked" "$scratch/drive/Temporanei di Mario"
temp_win="$(win_var TEMP)"
program_files="$(win_var ProgramFiles)"
program_files_x86="$(win_var 'ProgramFiles(x86)')"
short_program_files="$(wine winepath -s "$program_files" 2>/dev/null | tr -d '\r')"
[ "$short_program_files" != "$program_files" ] || fail "no 8.3 name for $program_files"
chmod 555 "$scratch/locked"
locked_win="$(wine winepath -w "$scratch/locked" 2>/dev/null | tr -d '\r')"
long_temp="$drive\\Temporanei di Mario"
short_temp="$(wine winepath -s "$long_temp" 2>/dev/null | tr -d '\r')"
[ -n "$short_temp" ] && [ "$short_temp" != "$long_temp" ] || fail "no 8.3 name for $long_temp: \"$short_temp\""
# (Read from fd 3: Wine may read its standard input.)
while IFS='|' read -r -u 3 temp folder; do
  if setup_with_temp "$temp" "$folder"; then
    fail "the setup installed into $folder${temp:+ (TEMP=$temp)}"
  fi
  [ ! -e "$(unix_of "$folder")" ] || fail "a refused install made $folder"
  ! registered || fail "a refused install ($folder) was registered"
done 3<<EOF
|$program_files\\Numora
|$program_files_x86\\Numora
|${program_files,,}\\Numora
|$short_program_files\\Numora
|$locked_win\\Numora
|${temp_win%\\*}\\Programmi\\..\\${temp_win##*\\}\\Numora
|$(win_var TEMP)\\Numora
$short_temp|$long_temp\\Numora
EOF
chmod 755 "$scratch/locked"

# --- A silent install for the user, into the default folder.
run "$setup_win /S" || fail "the silent install failed"
installed_whole || fail "the installed programs are not the package's"
# Wine's own "Programs and Features" lists it by its key and name.
listed() { wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -qxF 'Numora|||Numora - conta della cassa'; }
listed || fail "the uninstall list does not show \"Numora - conta della cassa\": $(wine uninstaller --list 2>&1)"
# Each entry of "Programs and Features", as Windows reads it.
while read -r name want; do
  got="$(value "$name")"
  [ "$got" = "$want" ] || fail "uninstall entry $name: \"$got\", not \"$want\""
done <<EOF
DisplayVersion $version
DisplayIcon $install_win\\Numora.exe,0
InstallLocation $install_win
UninstallString "$install_win\\Uninstall.exe"
QuietUninstallString "$install_win\\Uninstall.exe" /S
NoModify 0x1
NoRepair 0x1
EOF
# The size in KB, at least the files it installed.
size_kb=$((($(cat "$install"/*.exe "$install/LEGGIMI.txt" | wc -c) + 1023) / 1024))
estimated=$(($(value EstimatedSize)))
[ "$estimated" -ge $((size_kb * 9 / 10)) ] && [ "$estimated" -le $((size_kb * 2)) ] ||
  fail "EstimatedSize $estimated KB for $size_kb KB of files"
# The Start-menu links: each to its program in the folder, with its
# description; the desktop link (chosen by default) to Numora.
while IFS='|' read -r link program description; do
  [ -f "$link" ] || { fail "no link $link"; continue; }
  strings -el "$link" | grep -qF "$install_win\\$program.exe" || fail "$link does not lead to $program.exe"
  strings -el "$link" | grep -qF "$description" || fail "$link lacks its description \"$description\""
done <<EOF
$menu/Numora.lnk|Numora|Conta della cassa: importo, contanti, resto e nota
$menu/Orvanta.lnk|Orvanta|Conta della cassa, edizione banca
$menu/Raziz.lnk|Raziz|Conta della cassa, edizione base
$desktop/Numora.lnk|Numora|Conta della cassa: importo, contanti, resto e nota
EOF

# --- Numora started from its Start-menu link, from another working folder,
# records in its own folder.
(cd "$scratch" && wine start /unix "$menu/Numora.lnk" >/dev/null 2>&1) || fail "the Start-menu link did not start"
record_count "Numora from the Start menu"
close_numora
grep -qx "$a_line"$'\r' "$install/ArchivioNumora.csv" 2>/dev/null ||
  fail "the count is not in $install/ArchivioNumora.csv: $(cat -A "$install/ArchivioNumora.csv" 2>/dev/null)"
cp "$install/ArchivioNumora.csv" "$scratch/archive.kept"

# --- An install over a running Numora: the setup asks to close it, and /S
# answers "Cancel"; nothing in the folder changes. Orvanta.exe is made to
# differ, so that a setup that wrote it before giving up is seen.
(cd "$install" && exec wine Numora.exe >/dev/null 2>&1) &
window "Numora 1.0" || fail "the installed Numora did not start"
printf 'older' >>"$install/Orvanta.exe"
cp "$install/Orvanta.exe" "$scratch/orvanta.before"
if run "$setup_win /S"; then
  fail "the setup went on over a running Numora"
fi
cmp -s "$install/Orvanta.exe" "$scratch/orvanta.before" || fail "the setup changed Orvanta.exe, then gave up"
cmp -s "$package/Numora.exe" "$install/Numora.exe" || fail "the running Numora.exe was changed"
registered || fail "the registration went away"
close_numora
wait || true
run "$setup_win /S" || fail "the install after Numora closed failed"
installed_whole || fail "the update did not replace the programs"
cmp -s "$install/ArchivioNumora.csv" "$scratch/archive.kept" || fail "the update changed the archive"

# --- Silent uninstall, through the command Windows keeps for it: the
# quoted program, then its arguments. The uninstaller runs from a copy of
# itself and returns at once: wait for it.
uninstall_cmd="$(value QuietUninstallString)"
uninstall_exe="${uninstall_cmd#\"}" uninstall_exe="${uninstall_exe%%\"*}"
uninstall_args="${uninstall_cmd##*\" }"
uninstall() { wine "$uninstall_exe" $uninstall_args >/dev/null 2>&1; }
uninstall || fail "the uninstaller did not start"
for _ in $(seq 100); do registered || [ -e "$install/Uninstall.exe" ] || break; sleep 0.2; done
! registered || fail "the uninstall entry stayed"
! listed || fail "the uninstall list still shows Numora"
for p in "${programs[@]}" Uninstall; do
  [ ! -e "$install/$p.exe" ] || fail "$p.exe stayed"
done
[ ! -e "$install/LEGGIMI.txt" ] || fail "LEGGIMI.txt stayed"
[ ! -e "$menu" ] || fail "the Start-menu folder stayed: $(ls "$menu")"
[ ! -e "$desktop/Numora.lnk" ] || fail "the desktop link stayed"
cmp -s "$install/ArchivioNumora.csv" "$scratch/archive.kept" || fail "the uninstall did not keep the archive whole"

# --- A second install finds the archive: Numora adds the next count to it.
run "$setup_win /S" || fail "the second install failed"
(cd "$install" && exec wine Numora.exe >/dev/null 2>&1) &
record_count "Numora after the second install"
close_numora
wait || true
{ cmp -s <(head -c "$(wc -c <"$scratch/archive.kept")" "$install/ArchivioNumora.csv") "$scratch/archive.kept" &&
  [ "$(tail -n +2 "$install/ArchivioNumora.csv" | grep -cx "$a_line"$'\r')" -eq 1 ]; } ||
  fail "the count after the second install did not follow the first: $(cat -A "$install/ArchivioNumora.csv")"

# --- With the archive taken away (backed up), the uninstall leaves no folder.
rm "$install/ArchivioNumora.csv"
uninstall || fail "the uninstaller did not start"
for _ in $(seq 100); do [ -e "$install" ] || break; sleep 0.2; done
[ ! -e "$install" ] || fail "the empty folder stayed: $(ls -A "$install")"

# --- A temporary folder that is a whole drive (TMP=N:\) holds every folder
# on that drive, not only what Windows empties: a folder there is taken.
setup_with_temp "$drive\\" "$drive\\Cassa\\Numora" || fail "with TEMP=$drive\\ the setup refused $drive\\Cassa\\Numora"
cmp -s "$package/Numora.exe" "$scratch/drive/Cassa/Numora/Numora.exe" || fail "with TEMP=$drive\\ Numora.exe was not installed"

# --- A folder given with "..": the folder it names is the one installed
# into and registered. With the shop's archive there, an uninstall keeps
# it, and the next setup, /S without /D, goes back to that folder.
run "$setup_win /S /D=$drive\\Cassa\\altra\\..\\Mia cassa" || fail "the install into a folder given with .. failed"
[ "$(value InstallLocation)" = "$drive\\Cassa\\Mia cassa" ] || fail "registered as \"$(value InstallLocation)\""
cmp -s "$package/Numora.exe" "$scratch/drive/Cassa/Mia cassa/Numora.exe" || fail "Numora.exe is not in $drive\\Cassa\\Mia cassa"
[ ! -e "$scratch/drive/Cassa/altra" ] || fail "the setup made the folder named before the .."
printf 'negozio;\r\n' >"$scratch/drive/Cassa/Mia cassa/ArchivioNumora.csv"
uninstall_cmd="$(value QuietUninstallString)"
uninstall_exe="${uninstall_cmd#\"}" uninstall_exe="${uninstall_exe%%\"*}"
uninstall || fail "the uninstaller did not start"
for _ in $(seq 100); do registered || [ -e "$scratch/drive/Cassa/Mia cassa/Uninstall.exe" ] || break; sleep 0.2; done
run "$setup_win /S" || fail "the install after the uninstall failed"
cmp -s "$package/Numora.exe" "$scratch/drive/Cassa/Mia cassa/Numora.exe" ||
  fail "the next setup did not go back to $drive\\Cassa\\Mia cassa"
[ "$(cat "$scratch/drive/Cassa/Mia cassa/ArchivioNumora.csv")" = $'negozio;\r' ] || fail "the shop's archive changed"

# --- A new folder where only the drive exists (a drive of its own, empty):
# the folder is the drive's root and the names typed, with one "\" between;
# it is installed into, registered, and found again by the next setup after
# an uninstall, with the shop's archive in it.
mkdir -p "$scratch/empty drive"
for letter2 in n o p q r s t u v w x y; do [ -e "$WINEPREFIX/dosdevices/$letter2:" ] || [ -L "$WINEPREFIX/dosdevices/$letter2:" ] || break; done
ln -s "$scratch/empty drive" "$WINEPREFIX/dosdevices/$letter2:"
drive2="${letter2^^}:"
new_place="$scratch/empty drive/Nuova cassa/Numora"
run "$setup_win /S /D=$drive2\\Nuova cassa\\Numora" || fail "the install into a new folder on $drive2 failed"
[ "$(value InstallLocation)" = "$drive2\\Nuova cassa\\Numora" ] || fail "a new folder on $drive2 registered as \"$(value InstallLocation)\""
kept_location="$(wine reg query 'HKCU\Software\Numora' /v InstallLocation 2>/dev/null | tr -d '\r' | sed -n 's/^ *InstallLocation *REG_SZ *//p')"
[ "$kept_location" = "$drive2\\Nuova cassa\\Numora" ] || fail "the next setup is told \"$kept_location\""
cmp -s "$package/Numora.exe" "$new_place/Numora.exe" || fail "Numora.exe is not in $drive2\\Nuova cassa\\Numora"
printf 'negozio nuovo;\r\n' >"$new_place/ArchivioNumora.csv"
uninstall_cmd="$(value QuietUninstallString)"
uninstall_exe="${uninstall_cmd#\"}" uninstall_exe="${uninstall_exe%%\"*}"
uninstall || fail "the uninstaller did not start"
for _ in $(seq 100); do registered || [ -e "$new_place/Uninstall.exe" ] || break; sleep 0.2; done
! registered || fail "the uninstall entry of $drive2\\Nuova cassa\\Numora stayed"
run "$setup_win /S" || fail "the plain install after the uninstall failed"
cmp -s "$package/Numora.exe" "$new_place/Numora.exe" ||
  fail "the plain install did not go back to $drive2\\Nuova cassa\\Numora (registered: \"$(value InstallLocation)\")"
[ "$(value InstallLocation)" = "$drive2\\Nuova cassa\\Numora" ] || fail "registered again as \"$(value InstallLocation)\""
[ "$(cat "$new_place/ArchivioNumora.csv")" = $'negozio nuovo;\r' ] || fail "the shop's archive changed"

# --- A new folder on a share of which only the share exists (Wine's
# dosdevices/unc). Windows names it "\\cassa\negozio\Cassa\Numora"; Wine
# resolves a share to the Unix folder behind it on Z:, so either is taken,
# with no "\" doubled after the start.
mkdir -p "$scratch/share" "$WINEPREFIX/dosdevices/unc/cassa"
ln -s "$scratch/share" "$WINEPREFIX/dosdevices/unc/cassa/negozio"
run "$setup_win /S /D=\\\\cassa\\negozio\\Cassa\\Numora" || fail "the install into a new folder on a share failed"
cmp -s "$package/Numora.exe" "$scratch/share/Cassa/Numora/Numora.exe" || fail "Numora.exe is not on the share"
share_location="$(value InstallLocation)"
case "${share_location:2}" in
  *'\\'*) fail "a new folder on a share registered as \"$share_location\"" ;;
esac
[ "$share_location" = '\\cassa\negozio\Cassa\Numora' ] ||
  [ "$share_location" = "$(wine winepath -w "$scratch/share" 2>/dev/null | tr -d '\r')\\Cassa\\Numora" ] ||
  fail "a new folder on a share registered as \"$share_location\""

[ "$failures" -eq 0 ] && echo "all setup checks passed"
exit $((failures > 0))
