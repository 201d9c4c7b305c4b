#!/usr/bin/env bash
# The installed folder, moved elsewhere, still runs and records beside
# itself, its menu entries validate and can be taken away again. The programs run on a virtual X
# server and are typed into like a shopkeeper would.
#
#   moved_install_test.sh <build dir>
set -euo pipefail
build="$1"
for tool in xvfb-run xdotool desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# Everything below runs on its own virtual X server.
if [ -z "${NUMORA_ON_XVFB:-}" ]; then
  NUMORA_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/first place" >/dev/null
mkdir -p "$work/moved"
mv "$work/first place" "$work/moved/Cassa 2"
shop="$work/moved/Cassa 2"

# Menu entries for this user, pointing at the moved folder.
XDG_DATA_HOME="$work/xdg" "$shop/installa-menu.sh" >/dev/null
for id in numora orvanta raziz; do
  entry="$work/xdg/applications/$id.desktop"
  desktop-file-validate "$entry"
  grep -qF "Exec=\"$shop/" "$entry" || { echo "FAIL: $entry does not start the moved program"; exit 1; }
  [ -f "$work/xdg/icons/hicolor/256x256/apps/$id.png" ] || { echo "FAIL: no 256 icon for $id"; exit 1; }
done

# Taken out of the menu again: entries and icons go, other entries and the
# programs stay; a second run finds nothing to do and still succeeds.
mkdir -p "$work/xdg/applications"
printf '[Desktop Entry]\nType=Application\nName=Altro\nExec=true\n' > "$work/xdg/applications/altro.desktop"
XDG_DATA_HOME="$work/xdg" "$shop/rimuovi-menu.sh" >/dev/null
XDG_DATA_HOME="$work/xdg" "$shop/rimuovi-menu.sh" >/dev/null
for id in numora orvanta raziz; do
  [ ! -e "$work/xdg/applications/$id.desktop" ] || { echo "FAIL: $id is still in the menu"; exit 1; }
  ! ls "$work"/xdg/icons/hicolor/*/apps/"$id.png" >/dev/null 2>&1 || { echo "FAIL: an icon of $id stayed"; exit 1; }
done
[ -f "$work/xdg/applications/altro.desktop" ] || { echo "FAIL: another program's entry went too"; exit 1; }
[ -x "$shop/Numora" ] || { echo "FAIL: the programs went with the menu"; exit 1; }

# Types into a program's window, then waits for the program to end.
drive() {
  local program="$1"; shift
  (
    cd "$work"  # not the program's folder: the archive must follow the program
    "$shop/$program" &
    pid=$!
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    xdotool windowfocus --sync "$window"
    sleep 0.5
    for step in "$@"; do
      case "$step" in
        wait) sleep 1.5 ;;
        key:*) xdotool key --delay 60 ${step#key:} ;;
        *) xdotool type --delay 60 "$step" ;;
      esac
    done
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
    kill "$pid"; echo "FAIL: $program did not end on Esc"; exit 1
  )
}
# Raziz: 3 notes of 500, Ctrl+Enter back to REGISTRA, Enter clicks it,
# Enter closes the confirmation, Esc ends the program.
drive Raziz 3 key:ctrl+Return key:Return wait key:Return key:Escape
# Numora: 3 notes of 500, Enter 31 times to REGISTRA and once more to click
# it; the report dialog is cancelled (the count is already recorded), then
# Esc ends the program.
drive Numora 3 "key:$(printf 'Return %.0s' $(seq 31))" key:Return wait key:Escape wait key:Escape

grep -qE '^[0-9]{2}/[0-9]{2}/[0-9]{4};[0-9]{2}:[0-9]{2};1500\.00;'$'\r''$' "$shop/DirididuDuzer.csv" \
  || { echo "FAIL: Raziz did not record beside itself"; cat -A "$shop/DirididuDuzer.csv" 2>&1; exit 1; }
grep -qE '^[0-9/]{10};[0-9:]{5};;;;;1\.500,00;;'$'\r''$' "$shop/ArchivioNumora.csv" \
  || { echo "FAIL: Numora did not record beside itself"; cat -A "$shop/ArchivioNumora.csv" 2>&1; exit 1; }
[ ! -e "$work/DirididuDuzer.csv" ] && [ ! -e "$work/ArchivioNumora.csv" ]
echo "moved install runs and records beside itself"
