#!/usr/bin/env bash
# A uxtheme.dll and a dwmapi.dll of the test's own beside a program, as
# anyone may leave in Downloads or on a share, and preferred by Wine over
# its own (WINEDLLOVERRIDES): once the program has called what every Windows
# program here calls first, both come from the system's folder; without the
# call the ones beside it load, which shows the test can tell.
#
#   dll_search.sh <wine> <dll_search_probe.exe> <planted.dll>
set -euo pipefail
wine="$1" probe="$2" planted="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$probe" "$work/probe.exe"
cp "$planted" "$work/uxtheme.dll"
cp "$planted" "$work/dwmapi.dll"
cd "$work"
export WINEDLLOVERRIDES="uxtheme,dwmapi=n,b;winemenubuilder.exe=d"
guarded="$("$wine" probe.exe uxtheme.dll dwmapi.dll 2>/dev/null | tr -d '\r')"
unguarded="$("$wine" probe.exe unguarded uxtheme.dll dwmapi.dll 2>/dev/null | tr -d '\r')"
failures=0
while read -r loaded; do
  case "${loaded,,}" in
    *\\system32\\* | *\\syswow64\\*) ;;
    *) echo "FAIL: with the call, loaded \"$loaded\""; failures=$((failures + 1)) ;;
  esac
done <<<"$guarded"
[ "$(printf '%s\n' "$guarded" | wc -l)" -eq 2 ] || { echo "FAIL: the probe said \"$guarded\""; failures=$((failures + 1)); }
while read -r loaded; do
  case "${loaded,,}" in
    *\\uxtheme.dll | *\\dwmapi.dll) [[ "${loaded,,}" != *\\system32\\* ]] ||
      { echo "FAIL: without the call the planted DLL did not load: \"$loaded\""; failures=$((failures + 1)); } ;;
    *) echo "FAIL: without the call, \"$loaded\""; failures=$((failures + 1)) ;;
  esac
done <<<"$unguarded"
[ "$failures" -eq 0 ] && echo "DLLs by name come from the system's folder only"
exit $((failures > 0))
