# Sourced by the Wine tests: waiting for windows by their exact title and
# pressing keys in them with xdotool, on an X display with no window manager.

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
# Waits until no window has the title $1.
gone() {
  for _ in $(seq 100); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
keys() { for k in "$@"; do xdotool key --delay 80 "$k"; sleep 0.15; done; }
