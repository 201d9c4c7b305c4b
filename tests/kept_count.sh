#!/usr/bin/env bash
# A count being typed survives an end the user did not choose, on either
# frame: Numora started from a folder of its own, worked with the keyboard
# through xdotool, ended hard and started again, what it records compared.
#
#   kept_count.sh qt <Numora>                  (on an X display: Qt's xcb)
#   kept_count.sh wine <wine> <window_probe.exe> <Numora.exe>
#                                              (WINEPREFIX: a prefix to copy)
#
# Qt's Numora is killed with SIGKILL; the Windows one with TerminateProcess
# (window_probe --terminate), whose restored fields and line at the foot
# are read back too. Pictures of the restored window go to $NUMORA_SHOTS.
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display"; exit 77; }
command -v xdotool >/dev/null && command -v import >/dev/null || { echo "needs xdotool and ImageMagick"; exit 77; }
frame="$1"
shift
scratch="$(mktemp -d)"
till="$scratch/Cassa è"
mkdir -p "$till"
finish() {
  for p in ${pids:-}; do kill -9 "$p" 2>/dev/null || true; done
  [ "$frame" = wine ] && wineserver -k 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
case "$frame" in
qt)
  cp "$1" "$till/Numora"
  export XDG_STATE_HOME="$scratch/state" QT_QPA_PLATFORM=xcb
  drafts="$XDG_STATE_HOME/numora/bozze"
  run() { (cd "$till" && exec ./Numora >>"$scratch/program.log" 2>&1) & }
  end_hard() { for p in $pids; do kill -9 "$p" 2>/dev/null || true; done; }
  ;;
wine)
  wine="$1" probe="$2"
  cp "$3" "$till/Numora.exe"
  [ -d "${WINEPREFIX:-}" ] || { echo "no Wine prefix to start from (WINEPREFIX)"; exit 77; }
  cp -a "$WINEPREFIX" "$scratch/wine"
  export WINEPREFIX="$scratch/wine" WINEDEBUG=-all
  # No window manager on the virtual screen: Wine places its windows itself.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  local_app_data="$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')"
  drafts="$("$wine" winepath -u "$local_app_data\\Numora\\Bozze" 2>/dev/null | tr -d '\r')"
  [ -n "$drafts" ] || { echo "FAIL: Wine names no %LOCALAPPDATA%"; exit 1; }
  rm -rf "$drafts"  # this copy's own: none from the prefix it was copied from
  run() { (cd "$till" && exec "$wine" Numora.exe >>"$scratch/program.log" 2>&1) & }
  end_hard() { "$wine" "$probe" --terminate "$title" >/dev/null 2>&1 || true; }
  ;;
*) echo "kept_count.sh qt|wine ..."; exit 2 ;;
esac
title="Numora 1.0"
shots="${NUMORA_SHOTS:-$scratch/shots}"
mkdir -p "$shots"
archive="$till/ArchivioNumora.csv"
: >"$archive"
. "$(dirname "$0")/windows/xdo.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
pids=""

# Why a start showed no window: the process, whether the display answers,
# the windows it has, what the programs printed.
started_why() {
  echo "process $1: $(ps -o stat=,wchan:32=,etime=,args= -p "$1" 2>/dev/null || echo ended)"
  echo "display $DISPLAY: $(xdotool getdisplaygeometry 2>&1 || true)"
  echo "windows: $(xdotool search --name . 2>/dev/null | while read -r w; do printf '%s "%s"; ' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"; done)"
  echo "the programs printed:"
  tail -n 40 "$scratch/program.log" 2>/dev/null || true
}
# Starts an instance; its window, a new one among the open ones, gets the keys.
start() {
  local before after id="" pid deadline=$((SECONDS + 120))
  before="$(xdotool search --name "^$title\$" 2>/dev/null | sort || true)"
  run
  pid="$!"
  pids="$pids $pid"
  disown "$pid"
  while [ "$SECONDS" -lt "$deadline" ]; do
    after="$(xdotool search --name "^$title\$" 2>/dev/null | sort || true)"
    id="$(comm -13 <(echo "$before") <(echo "$after") | tail -n 1)"
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || { fail "the program ended before it showed a window"; started_why "$pid"; return 1; }
    sleep 0.2
  done
  [ -n "$id" ] || { fail "no new window within 120 s"; started_why "$pid"; return 1; }
  window_id="$id"
  sleep 3  # until it takes keys
  xdotool windowfocus --sync "$id" 2>/dev/null || true
}
drafts_now() { find "$drafts" -name '*.draft' 2>/dev/null | wc -l; }
# Waits until $1 drafts are on the disk.
drafts_are() {
  for _ in $(seq 50); do [ "$(drafts_now)" -eq "$1" ] && return 0; sleep 0.1; done
  return 1
}
ended() {
  end_hard
  for _ in $(seq 100); do xdotool search --name "^$title\$" >/dev/null 2>&1 || break; sleep 0.2; done
  sleep 0.5
  pids=""
}
# REGISTRA from the 500 field: note, cash, amount, REGISTRA; its report is
# not wanted (the save dialog cancelled).
registra() {
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return Return
  window "Save As" || { fail "no save dialog after REGISTRA"; return; }
  keys Escape
  gone "Save As" || fail "the save dialog stayed"
}
records() { grep -c ";$1;" "$archive" || true; }
# On a sheet that must be empty: one note of 200, in the field after the
# 500's, recorded. The record is 200,00 only if nothing else was there.
record_200() {
  keys Return
  xdotool type --delay 60 1
  sleep 0.3
  keys ctrl+Return  # back to the 500 field, where registra starts
  registra
  [ "$(tail -n 1 "$archive" | grep -c ';200,00;')" -eq 1 ] || fail "$1: $(tail -n 1 "$archive")"
}

# --- Typed, killed, started again: the same sheet, recorded by REGISTRA --------
start
xdotool type --delay 60 3  # three notes of 500
drafts_are 1 || fail "no draft within a second of the count"
cp "$(find "$drafts" -name '*.draft' | head -n 1)" "$scratch/good.draft"
ended
[ "$(drafts_now)" -eq 1 ] || fail "the kill did not leave the draft"
start
if [ "$frame" = wine ]; then
  # The count field, the total and the frame's line at the foot (2000).
  shown="$("$wine" "$probe" "$title" 1010 1040 2000 2>/dev/null | tr -d '\r' || true)"
  grep -q '^1010 .* 3$' <<<"$shown" || fail "the 500 field was not restored: $shown"
  grep -q '^1040 .* 1\.500,00$' <<<"$shown" || fail "the total was not restored: $shown"
  grep -q '^2000 .* Conteggio ripreso del [0-9/]* alle [0-9:]*: non ancora registrato$' <<<"$shown" ||
    fail "no line about the restored count: $shown"
fi
sleep 2  # drawn whole, also on a busy machine
import -window root "$shots/${frame}_restored.png"
registra
[ "$(records 1.500,00)" -eq 1 ] || fail "the restored count was not recorded as 1.500,00: $(cat "$archive")"
drafts_are 0 || fail "the record left its draft"

# --- Recorded, killed, started again: an empty sheet ------------------------
ended
start
record_200 "a recorded count came back"
ended

# --- Typed, Esc, started again: an empty sheet -------------------------------
start
xdotool type --delay 60 2
drafts_are 1 || fail "no draft of the second count"
keys Escape
for _ in $(seq 50); do xdotool search --name "^$title\$" >/dev/null 2>&1 || break; sleep 0.2; done
pids=""
drafts_are 0 || fail "Esc left the draft"
start
record_200 "a count closed with Esc came back"
ended

# --- A draft cut in the middle of its write: ignored, left as it was ---------
name="$(basename "$(find "$drafts" -name '*.lock' | head -n 1)" .lock)"
cut="$drafts/${name%-*}-cut.draft"
head -c 100 "$scratch/good.draft" >"$cut"
cp "$cut" "$scratch/cut.kept"
start
record_200 "a cut draft was restored"
cmp -s "$cut" "$scratch/cut.kept" || fail "the cut draft was changed or removed"
rm -f "$cut"
ended

# --- Two instances: each keeps its own; a start takes the newest free one ---
start
xdotool type --delay 60 3  # 1.500,00
drafts_are 1 || fail "no draft of the first instance"
sleep 1.2  # the second one's is later by the clock
start
xdotool type --delay 60 2  # 1.000,00
drafts_are 2 || fail "the two instances do not keep two drafts"
ended
start
held="$window_id"       # takes the newer, 1.000,00, and holds it
start                   # takes the other one, 1.500,00
registra
[ "$(records 1.500,00)" -eq 2 ] || fail "the second start did not take the first instance's count: $(cat "$archive")"
keys Escape  # the second one closes; the first one's window takes the keys again
sleep 1
xdotool windowfocus --sync "$held" 2>/dev/null || true
sleep 0.5
registra
[ "$(records 1.000,00)" -eq 1 ] || fail "the first start did not take the newest count: $(cat "$archive")"
ended

# --- The session ending: a count typed a moment ago is written at once -----
# (before the pause the draft waits for). SIGTERM on Linux; on Windows WM_QUERYENDSESSION, WM_ENDSESSION
# and TerminateProcess, as at a log-off.
start
xdotool type --delay 60 2  # 1.000,00
sleep 0.1
if [ "$frame" = qt ]; then
  for p in $pids; do kill -TERM "$p" 2>/dev/null || true; done
else
  "$wine" "$probe" --end-session "$title" >/dev/null 2>&1 || true
  "$wine" "$probe" --terminate "$title" >/dev/null 2>&1 || true
fi
for _ in $(seq 100); do xdotool search --name "^$title\$" >/dev/null 2>&1 || break; sleep 0.2; done
pids=""
[ "$(drafts_now)" -eq 1 ] || fail "the session's end did not leave the count just typed"
start
registra
[ "$(records 1.000,00)" -eq 2 ] || fail "the count typed as the session ended was not restored: $(cat "$archive")"
ended

[ "$failed" -eq 0 ] && echo "kept count ($frame): restored after a hard end and the session's end, gone after Esc and after a record, two instances apart"
exit "$failed"
