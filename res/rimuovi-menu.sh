#!/bin/sh
# Toglie Numora, Orvanta e Raziz (voci e icone) dal menu del desktop
# dell'utente che lo lancia: il contrario di installa-menu.sh. I programmi,
# gli archivi e questa cartella restano dove sono.
set -eu
data="${XDG_DATA_HOME:-$HOME/.local/share}"

for id in numora orvanta raziz; do
  entry="$data/applications/$id.desktop"
  if [ -e "$entry" ]; then
    rm -f "$entry"
    echo "Tolto dal menu: $id"
  fi
  for icon in "$data"/icons/hicolor/*/apps/"$id.png"; do
    [ -e "$icon" ] && rm -f "$icon"
  done
done
if command -v update-desktop-database >/dev/null 2>&1 && [ -d "$data/applications" ]; then
  update-desktop-database "$data/applications" >/dev/null 2>&1 || true
fi
