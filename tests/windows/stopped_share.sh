#!/usr/bin/env bash
# Numora.exe on a shared folder whose server stops answering in the middle
# of REGISTRA, under Wine: the window keeps answering Windows' WM_NULL
# throughout, Esc and Alt+F4 do not end it, it says nothing of a count not
# recorded, and once the folder answers again the count is recorded once and
# the report asked for.
#
#   stopped_share.sh <wine> <window_probe.exe> <Numora.exe> <slow_folder>
#
# The folder is slow_folder (FUSE), mounted in a mount namespace of the
# test's own, with a Wine of its own started there (a copy of WINEPREFIX).
# Needs root, /dev/fuse and an X display (scripts/windows.sh gives one).
set -euo pipefail
wine="$1" probe="$2" numora="$3" slow_folder="$4"
# Skipped (77) where the machine cannot make the share; in CI (CI=true) that fails.
skip() {
  echo "$1"
  [ "${CI:-}" != true ] || { echo "FAIL: must run in CI"; exit 1; }
  exit 77
}
if [ -z "${NUMORA_OWN_MOUNTS:-}" ]; then
  [ "$(id -u)" -eq 0 ] && [ -e /dev/fuse ] || skip "needs root and /dev/fuse"
  [ -x "$slow_folder" ] || { echo "FAIL: no $slow_folder (the Linux build's slow_folder)"; exit 1; }
  NUMORA_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
[ -n "${DISPLAY:-}" ] || skip "no X display"
[ -d "${WINEPREFIX:-}" ] || skip "no Wine prefix to start from (WINEPREFIX)"

scratch="$(mktemp -d)"
cp -a "$WINEPREFIX" "$scratch/wine"
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all
finish() {
  kill -USR2 "${share:-0}" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  umount -l "$scratch/mount" 2>/dev/null || true
  kill "${share:-0}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
. "$(dirname "$0")/xdo.sh"
fail() { echo "FAIL: $*"; failed=1; }
failed=0

# The program lies on the share with its archive, as a shop installs it;
# its own pages are answered at once, as Windows keeps them.
mkdir -p "$scratch/real" "$scratch/mount"
cp "$numora" "$scratch/real/Numora.exe"
: >"$scratch/real/ArchivioNumora.csv"
"$slow_folder" "$scratch/real" "$scratch/mount" 5 .exe >"$scratch/share.log" 2>&1 &
share=$!
mounted() { [ "$(stat -f -c %t "$scratch/mount" 2>/dev/null)" = 65735546 ]; }  # FUSE's magic number
for _ in $(seq 100); do mounted && break; sleep 0.1; done
mounted || { echo "FAIL: slow_folder did not mount: $(cat "$scratch/share.log")"; exit 1; }

(cd "$scratch/mount" && exec "$wine" Numora.exe >/dev/null 2>&1) &
window "Numora 1.0" || { echo "FAIL: no Numora window"; exit 1; }
sleep 3  # until it takes keys
xdotool type --delay 60 3                              # three notes of 500
keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return   # note, cash, amount, REGISTRA

kill -USR1 "$share"  # the server goes quiet
"$wine" "$probe" --answers "Numora 1.0" 6500 >"$scratch/answers" 2>/dev/null &
asking=$!
sleep 0.3
keys Return
sleep 2
keys Escape alt+F4  # neither ends it in the middle of a record
sleep 4
xdotool search --name '^Numora 1.0$' >/dev/null 2>&1 || fail "Esc or Alt+F4 ended the program in the middle of a record"
! xdotool search --name '^(ATTENZIONE!!|Save As)$' >/dev/null 2>&1 || fail "a window came while the folder did not answer"
wait "$asking" || fail "the window did not answer within a second: $(cat "$scratch/answers")"
echo "stopped share, Numora.exe asked WM_NULL: $(tr -d '\r' <"$scratch/answers")"
[ ! -s "$scratch/real/ArchivioNumora.csv" ] || fail "recorded while the folder did not answer"

kill -USR2 "$share"  # it answers again
came=""
for _ in $(seq 100); do
  xdotool search --name '^Save As$' >/dev/null 2>&1 && { came="Save As"; break; }
  xdotool search --name '^ATTENZIONE!!$' >/dev/null 2>&1 && { came="ATTENZIONE!!"; break; }
  sleep 0.2
done
[ "$came" = "Save As" ] || fail "after the folder answered: ${came:-nothing} came, not the save dialog"
[ -z "$came" ] || { window "$came"; keys Escape; }
records="$(grep -c ';;;;;1.500,00;;' "$scratch/real/ArchivioNumora.csv" || true)"
[ "$records" = 1 ] || fail "the count is in the archive $records times: $(cat "$scratch/real/ArchivioNumora.csv")"
[ "$failed" -eq 0 ] && echo "stopped share: recorded once, the window answering throughout"
exit "$failed"
