#!/usr/bin/env bash
# The Windows programs as a shopkeeper uses them: each .exe started under
# Wine from a folder named "Cassa è €", worked with the keyboard through
# xdotool, and what it leaves on disk compared byte for byte. Wine's own
# save dialog and message boxes answer.
#
#   blackbox.sh <wine> <window_probe.exe> <Numora.exe> <Orvanta.exe> <Raziz.exe>
#
# Needs an X display (scripts/windows.sh runs one); exits 77 (skipped)
# without one.
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under Xvfb, as scripts/windows.sh does"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is missing"; exit 77; }
wine="$1"
probe="$2"
shift 2
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
till="$scratch/Cassa è €"
mkdir -p "$till" "$scratch/reports"
cp "$@" "$till/"
reports_win="Z:$(echo "$scratch/reports" | tr / '\\')"
# The desktop's "open" is answered by a stand-in that notes what it was
# given: a real browser would take the keyboard from the program under test.
mkdir -p "$scratch/desktop"
cat >"$scratch/desktop/xdg-open" <<'OPEN'
#!/bin/sh
printf '%s\n' "$*" >>"${0%/*}/opened"
OPEN
chmod +x "$scratch/desktop/xdg-open"
export PATH="$scratch/desktop:$PATH"
opened="$scratch/desktop/opened"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts a program and waits for its window; its pid in $pid.
start() {
  (cd "$till" && exec "$wine" "$1.exe" >/dev/null 2>&1) &
  pid=$!
  window "$2" || { fail "$1: no window \"$2\""; return 1; }
  sleep 3  # until it takes keys
  # Maximised over the whole screen, as Windows shows it; with no window
  # manager on the virtual screen only Wine's own record of it says so.
  "$wine" "$probe" "$2" || fail "$1: the window does not fill the screen"
}
# Waits for a window whose title is exactly $1 and gives it the keyboard
# (there is no window manager to do that).
window() {
  local id
  for _ in $(seq 300); do  # a fresh Wine loads a dialog's libraries slowly
    id="$(xdotool search --name "^$1\$" 2>/dev/null | tail -n 1)"
    if [ -n "$id" ]; then
      sleep 0.5
      xdotool windowfocus --sync "$id" 2>/dev/null || true
      return 0
    fi
    sleep 0.2
  done
  return 1
}
gone() {
  for _ in $(seq 50); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
keys() { for k in "$@"; do xdotool key --delay 80 "$k"; sleep 0.15; done; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.2; }
# The moment's date and time texts, as the programs write them.
stamp() { date +'%d/%m/%Y;%H:%M'; }
# Whether file $1 holds exactly one of the texts after it (each with CR LF).
holds_one_of() {
  local file="$1" got
  shift
  got="$(od -An -c "$file" 2>/dev/null | tr -s ' ')"
  for want in "$@"; do
    [ "$got" = "$(printf '%s\r\n' "$want" | od -An -c | tr -s ' ')" ] && return 0
  done
  echo "  got: $(cat -A "$file" 2>/dev/null)"
  echo "  want one of: $*"
  return 1
}
ends() {
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
  return 1
}

# --- Numora: a count typed with Enter, recorded with REGISTRA, the report
# saved through Wine's save dialog; then Shift+REGISTRA deletes the archive.
if start Numora "Numora 1.0"; then
  before="$(stamp)"
  type_text 3; keys Return; type_text 2          # 3 x 500 and 2 x 200
  # Back from the 200 field: 500, note, cash, amount ("Resto" is off), REGISTRA.
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return ctrl+Return
  keys Return                                    # Enter presses the focused REGISTRA
  after="$(stamp)"
  if window "Save As"; then
    keys ctrl+a; type_text "$reports_win\\report.html"; keys Return
    gone "Save As" || fail "Numora: the save dialog stayed open"
  else
    fail "Numora: no save dialog after REGISTRA"
  fi
  sleep 1
  holds_one_of "$till/ArchivioNumora.csv" "${before};;;;;1.900,00;;" "${after};;;;;1.900,00;;" ||
    fail "Numora: the archive"
  report="$scratch/reports/report.html"
  if [ -f "$report" ]; then
    row="<TR><TD align=\"center\">${before%%;*}</TD>"
    grep -qF "$row" "$report" || fail "Numora: the report has no row for the count"
    grep -qF '<TD align="center">1.900,00</TD><TD>&nbsp</TD></TR>' "$report" || fail "Numora: the report's row"
    [ "$(tail -c 22 "$report")" = "</TABLE></BODY></HTML>" ] || fail "Numora: the report's end"
    [ "$(head -c 12 "$report")" = '<HTML><HEAD>' ] || fail "Numora: the report's head"
    for _ in $(seq 50); do grep -q 'report\.html' "$opened" 2>/dev/null && break; sleep 0.2; done
    grep -q 'report\.html' "$opened" 2>/dev/null || fail "Numora: the report was not handed to the desktop"
  else
    fail "Numora: no report written"
  fi
  # The sheet is clear and REGISTRA off, the focus kept at its place: Tab
  # goes on from there (amount, cash, "Resto", note, 500) and a new count
  # turns REGISTRA on again.
  window "Numora 1.0"
  keys Tab Tab Tab Tab Tab
  type_text 1
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return   # note, cash, amount, REGISTRA
  xdotool keydown shift; sleep 0.2; xdotool key Return; sleep 0.2; xdotool keyup shift
  if window "ATTENZIONE!!"; then
    keys Return                                  # "Sì" (Yes) is the first button
    gone "ATTENZIONE!!" || fail "Numora: the deletion prompt stayed open"
    for _ in $(seq 50); do [ -e "$till/ArchivioNumora.csv" ] || break; sleep 0.2; done
    [ ! -e "$till/ArchivioNumora.csv" ] || fail "Numora: Yes did not delete the archive"
  else
    fail "Numora: no deletion prompt for Shift+REGISTRA"
  fi
  window "Numora 1.0"
  keys Escape
  ends || { fail "Numora: Esc did not end it"; kill "$pid" 2>/dev/null || true; }
fi

# --- Raziz: the basic record and its confirmation box.
if start Raziz "Raziz"; then
  before="$(stamp)"
  type_text 3; keys Return; type_text 2
  keys ctrl+Return ctrl+Return                   # 500, then round to REGISTRA
  keys Return
  after="$(stamp)"
  if window "Attenzione.."; then
    keys Return
    gone "Attenzione.." || fail "Raziz: the confirmation stayed open"
  else
    fail "Raziz: no \"Attenzione..\" box"
  fi
  holds_one_of "$till/DirididuDuzer.csv" "${before};1900.00;" "${after};1900.00;" || fail "Raziz: the archive"
  window "Raziz"
  keys Escape
  ends || { fail "Raziz: Esc did not end it"; kill "$pid" 2>/dev/null || true; }
fi

[ "$failures" -eq 0 ] && echo "all black-box checks passed"
exit $((failures > 0))
