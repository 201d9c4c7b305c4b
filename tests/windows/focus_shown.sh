#!/usr/bin/env bash
# Numora.exe under Wine shows which button has the focus: "REGISTRA"
# reached with Ctrl+Enter, and left again with Tab, taken from the screen
# with ImageMagick's import; the two pictures of the button must differ,
# and the one after it is left must be the one before it was reached.
# Then, in a window that has had no key at all (Windows hides focus frames
# there until one is pressed), REGISTRA given the focus with the mouse
# alone: pressed, and let go away from it, so that it is not clicked.
#
#   focus_shown.sh <wine> <window_probe.exe> <Numora.exe>
#
# Needs an X display (scripts/windows.sh runs one); exits 77 (skipped)
# without one. NUMORA_SHOTS names a folder to keep the pictures in.
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under Xvfb, as scripts/windows.sh does"; exit 77; }
for tool in xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
wine="$1" probe="$2" numora="$3"
scratch="$(mktemp -d)"
finish() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
. "$(dirname "$0")/xdo.sh"
shots="${NUMORA_SHOTS:-$scratch}"
mkdir -p "$shots"

cp "$numora" "$scratch/"
start() {
  (cd "$scratch" && exec "$wine" "$(basename "$numora")" >/dev/null 2>&1) &
  pid=$!
  window "Numora 1.0" || { echo "FAIL: no Numora window"; exit 1; }
  sleep 3  # until it takes keys
}
start

# Where REGISTRA (1002) stands on the screen: left, top, right, bottom.
registra_place() { "$wine" "$probe" "Numora 1.0" 1002 | tr -d '\r' | grep '^1002 ' | cut -d' ' -f2-5; }
# REGISTRA as it stands on the screen, into $shots/$1.png.
registra() {
  local left top right bottom
  read -r left top right bottom < <(registra_place)
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$shots/$1.png"
}
xdotool type --delay 60 3  # a count turns REGISTRA on; the focus stays in the 500 count
sleep 0.5
registra numora_registra_without_focus
keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return  # note, cash, amount, REGISTRA
sleep 0.5
registra numora_registra_with_focus
keys Tab
sleep 0.5
registra numora_registra_left

differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
failures=0
with="$(differing "$shots/numora_registra_without_focus.png" "$shots/numora_registra_with_focus.png")"
left="$(differing "$shots/numora_registra_without_focus.png" "$shots/numora_registra_left.png")"
echo "REGISTRA with the focus: $with pixels differ from without; once left: $left"
[ "${with%% *}" != 0 ] || { echo "FAIL: REGISTRA with the focus is drawn as without it"; failures=$((failures + 1)); }
[ "${left%% *}" = 0 ] || { echo "FAIL: REGISTRA still looks focused once left"; failures=$((failures + 1)); }
xdotool key Escape
gone "Numora 1.0" || { echo "FAIL: Esc did not close Numora"; exit 1; }
wait "$pid" 2>/dev/null || true

start
# The count through the edit's own WM_CHAR, which is no key for the UI state.
"$wine" "$probe" --char 33 >/dev/null 2>&1
sleep 0.5
registra numora_registra_mouse_before
read -r left top right bottom < <(registra_place)
xdotool mousemove "$(((left + right) / 2))" "$(((top + bottom) / 2))" mousedown 1
sleep 0.3
xdotool mousemove "$(((left + right) / 2))" "$((bottom + 60))"
sleep 0.3
xdotool mouseup 1
sleep 0.5
registra numora_registra_mouse_focus
if xdotool search --name "^Save As\$" >/dev/null 2>&1; then
  echo "FAIL: REGISTRA let go of away from it was clicked all the same"
  exit 1
fi
mouse="$(differing "$shots/numora_registra_mouse_before.png" "$shots/numora_registra_mouse_focus.png")"
echo "REGISTRA focused with the mouse alone: $mouse pixels differ from before"
[ "${mouse%% *}" != 0 ] || { echo "FAIL: REGISTRA focused with the mouse is drawn as without the focus"; failures=$((failures + 1)); }
xdotool key Escape
[ "$failures" -eq 0 ]
