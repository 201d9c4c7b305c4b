#!/bin/sh
# Mette Numora, Orvanta e Raziz nel menu del desktop dell'utente che lo
# lancia, con le loro icone. Va lanciato dalla cartella dei programmi, dopo
# averla messa dove resterà; se la cartella si sposta, va lanciato di nuovo.
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/applications"

for program in Numora Orvanta Raziz; do
  id=$(printf '%s' "$program" | tr 'A-Z' 'a-z')
  [ -x "$here/$program" ] || continue
  for icon in "$here"/icons/hicolor/*/apps/"$id.png"; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    mkdir -p "$data/icons/hicolor/$size/apps"
    cp "$icon" "$data/icons/hicolor/$size/apps/$id.png"
  done
  # The program's path as one quoted argument of Exec: \ " ` $ escaped for
  # the argument, then every \ doubled for the entry's string, % doubled.
  exec_arg=$(printf '%s' "$here/$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
  sed "s|@EXEC@|\"$(printf '%s' "$exec_arg" | sed 's/[|&\\]/\\&/g')\"|" \
    "$here/desktop/$id.desktop.in" > "$data/applications/$id.desktop"
  echo "Nel menu: $program"
done
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$data/applications" >/dev/null 2>&1 || true
fi
