#!/usr/bin/env bash
# Numora.exe on a dark Windows desktop: the window, face and text colours of
# the Wine prefix set dark with the classic look, whose controls draw in
# them (Wine's own visual style brings its light colours). A count typed,
# the screen taken with ImageMagick's import, and the count, its row value
# and the total measured against their own fields: dark, and 4.5:1 at least.
# Wine reads the colours when its session starts, so the session is ended
# once they are set, and again once the prefix's own are put back.
#
#   dark_desktop.sh <wine> <window_probe.exe> <Numora.exe>
#
# Needs an X display (scripts/windows.sh runs one); exits 77 (skipped)
# without one. NUMORA_SHOTS names a folder to keep the picture in.
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under Xvfb, as scripts/windows.sh does"; exit 77; }
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
wine="$1" probe="$2" numora="$3"
scratch="$(mktemp -d)"
windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
colours_key='HKCU\Control Panel\Colors'
theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
"$wine" reg export "$colours_key" "$(windows_path "$scratch/colours.reg")" /y >/dev/null 2>&1
"$wine" reg export "$theme_key" "$(windows_path "$scratch/theme.reg")" /y >/dev/null 2>&1 || true
# Ends the prefix's Wine session and waits until it is over; what still
# runs a minute later is stopped.
end_session() {
  "$wine" wineboot -s >/dev/null 2>&1 || true
  timeout 60 wineserver -w || wineserver -k
}
finish() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null
  for saved in colours theme; do
    [ -f "$scratch/$saved.reg" ] && "$wine" reg import "$(windows_path "$scratch/$saved.reg")" >/dev/null 2>&1
  done
  end_session
  rm -rf "$scratch"
}
trap finish EXIT
. "$(dirname "$0")/xdo.sh"
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

# A dark scheme as a Windows user sets one: dark fields and faces, light text.
"$wine" reg add "$theme_key" /v ThemeActive /t REG_SZ /d 0 /f >/dev/null 2>&1
while read -r name rgb; do
  "$wine" reg add "$colours_key" /v "$name" /t REG_SZ /d "$rgb" /f >/dev/null 2>&1
done <<'COLOURS'
Window 30 30 30
WindowText 255 255 255
ButtonFace 45 45 45
ButtonText 230 230 230
ButtonHilight 150 150 150
ButtonLight 70 70 70
ButtonShadow 20 20 20
ButtonDkShadow 0 0 0
GrayText 160 160 160
COLOURS
end_session

cp "$numora" "$scratch/"
(cd "$scratch" && exec "$wine" "$(basename "$numora")" >/dev/null 2>&1) &
pid=$!
window "Numora 1.0" || { echo "FAIL: no Numora window"; exit 1; }
sleep 3  # until it takes keys
# The count typed, then Tab, so the caret is not measured with the text.
xdotool type --delay 60 3
xdotool key Tab

# The count, its row value, the total, and "Resto" (off after a count);
# the fields on the window and face colours set above.
ids=(1010 1017 1040 1001)
names=(count500 value500 total resto)
backgrounds=("#1e1e1e" "#2d2d2d" "#2d2d2d" "")
for _ in $(seq 50); do
  "$wine" "$probe" "Numora 1.0" "${ids[@]}" >"$scratch/fields" || true
  grep -q '^1040 .* 1.500,00' "$scratch/fields" && break
  sleep 0.2
done
grep -q '^1040 .* 1.500,00' "$scratch/fields" || { echo "FAIL: the count did not reach the total"; cat "$scratch/fields"; exit 1; }
shot="${NUMORA_SHOTS:-$scratch}/numora_dark_desktop.png"
mkdir -p "$(dirname "$shot")"
import -window root "$shot"

# A field's inside as ImageMagick counts its colours; the most frequent is
# the background, the one furthest from it in contrast the text drawn whole.
measure() {
  local left="$1" top="$2" right="$3" bottom="$4"
  convert "$shot" -crop "$((right - left - 4))x$((bottom - top - 4))+$((left + 2))+$((top + 2))" +repage \
    -depth 8 -format %c histogram:info:- |
    awk '
      function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
      function lum(r, g, b) { return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b) }
      {
        n = $1 + 0
        if (!match($0, /\(([0-9]+),([0-9]+),([0-9]+)/)) next
        split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
        count[NR] = n; l[NR] = lum(c[1], c[2], c[3]); hex[NR] = sprintf("#%02x%02x%02x", c[1], c[2], c[3])
        if (n > most) { most = n; bg = NR }
      }
      END {
        for (i in l) {
          hi = l[i] > l[bg] ? l[i] : l[bg]; lo = l[i] > l[bg] ? l[bg] : l[i]
          r = (hi + 0.05) / (lo + 0.05)
          if (r > best) { best = r; text = i }
        }
        printf "%s on %s %.2f\n", hex[text], hex[bg], best
      }'
}
failures=0
for i in "${!ids[@]}"; do
  read -r _ left top right bottom _ < <(grep "^${ids[$i]} " "$scratch/fields")
  read -r text _ background ratio < <(measure "$left" "$top" "$right" "$bottom")
  echo "${names[$i]}: $text on $background, $ratio:1"
  # The fields need 4.5:1; "Resto" keeps the desktop's own look, off.
  [ "${names[$i]}" = resto ] && continue
  if [ "$background" != "${backgrounds[$i]}" ]; then
    echo "FAIL: ${names[$i]} lies on $background, not the desktop's ${backgrounds[$i]}"
    failures=$((failures + 1))
  fi
  if awk "BEGIN { exit !($ratio < 4.5) }"; then
    echo "FAIL: ${names[$i]} reads at $ratio:1"
    failures=$((failures + 1))
  fi
done
"$wine" "$probe" "Numora 1.0" >/dev/null || true
xdotool key Escape
[ "$failures" -eq 0 ]
