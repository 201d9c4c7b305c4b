#!/usr/bin/env bash
# Numora.exe told to end while REGISTRA waits for an archive another
# program holds, under Wine: a logoff's WM_ENDSESSION returns only once the
# count is recorded, and a quit (WM_QUIT) ends the program once the record
# is written, never in the middle of it and never hanging.
#
#   quit_wait.sh <wine> <window_probe.exe> <Numora.exe>
#
# Needs an X display (scripts/windows.sh gives one) and hold_file.exe
# beside window_probe.exe.
set -euo pipefail
wine="$1" probe="$2" numora="$3"
[ -n "${DISPLAY:-}" ] || { echo "no X display"; exit 77; }
holder="$(cd "$(dirname "$probe")" && pwd)/hold_file.exe"
scratch="$(mktemp -d)"
finish() {
  kill "${numora_pid:-0}" "${held_by:-0}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
. "$(dirname "$0")/xdo.sh"
fail() { echo "FAIL: $*"; failed=1; }
failed=0
record=';;;;;1.500,00;;'

# Numora with three notes of 500 on its sheet and REGISTRA pressed while
# another program holds its archive for $1 ms; returns once the wait began.
registra_while_held() {
  rm -rf "$scratch/till" && mkdir -p "$scratch/till"
  cp "$numora" "$scratch/till/Numora.exe"
  : >"$scratch/till/ArchivioNumora.csv"
  (cd "$scratch/till" && exec "$wine" Numora.exe >/dev/null 2>&1) &
  numora_pid=$!
  window "Numora 1.0" || { echo "FAIL: no Numora window"; exit 1; }
  sleep 2  # until it takes keys
  xdotool type --delay 60 3
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return  # note, cash, amount, REGISTRA
  rm -f "$scratch/held"
  (cd "$scratch/till" && exec "$wine" "$holder" deny-write ArchivioNumora.csv "$1" >"$scratch/held" 2>/dev/null </dev/null) &
  held_by=$!
  for _ in $(seq 150); do [ -s "$scratch/held" ] && break; sleep 0.1; done
  [ -s "$scratch/held" ] || { echo "FAIL: hold_file could not hold the archive"; exit 1; }
  keys Return
  sleep 0.5
}
records() { grep -c -- "$record" "$scratch/till/ArchivioNumora.csv" || true; }

# A logoff in the middle of the record: Windows may end the program as soon
# as WM_ENDSESSION returns, so it returns with the count in the archive.
registra_while_held 2500
took="$("$wine" "$probe" --end-session "Numora 1.0" | tr -d '\r')" || fail "WM_ENDSESSION got no answer"
now="$(records)"
if [ "$now" = 1 ] && [ "${took:-0}" -ge 1000 ]; then
  echo "session end during a held-archive wait: WM_ENDSESSION returned after ${took} ms, the count recorded"
else
  fail "WM_ENDSESSION returned after ${took} ms (the archive held 2.5 s) with the count in the archive $now times"
fi
wait "$held_by" || true
# No real logoff follows: the program is ended as a quit ends it, so that
# no window of it is left for the next case.
"$wine" "$probe" --quit "Numora 1.0" >/dev/null 2>&1 || true
gone "Numora 1.0" || "$wine" "$probe" --terminate "Numora 1.0" >/dev/null 2>&1 || true
gone "Numora 1.0" || { echo "FAIL: the first Numora did not end"; exit 1; }
wait "$numora_pid" 2>/dev/null || true

# A quit in the middle of the record: the program goes on until the count
# is written, then ends.
registra_while_held 2500
"$wine" "$probe" --quit "Numora 1.0" >/dev/null || fail "WM_QUIT could not be posted"
sleep 1
[ "$(records)" = 0 ] || fail "recorded while the archive was held"
kill -0 "$numora_pid" 2>/dev/null || fail "the quit ended the program in the middle of the record"
ended=""
for _ in $(seq 100); do
  kill -0 "$numora_pid" 2>/dev/null || { ended=1; break; }
  sleep 0.1
done
[ -n "$ended" ] || fail "the program did not end once the record was written"
[ "$(records)" = 1 ] || fail "the count is in the archive $(records) times: $(cat "$scratch/till/ArchivioNumora.csv")"
[ "$failed" -eq 0 ] && echo "quit during a held-archive wait: the count recorded once, then the program ended"
exit "$failed"
