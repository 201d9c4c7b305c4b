#!/usr/bin/env bash
# Formats the sources with .clang-format (clang-format 14, as Debian has it).
#   format.sh           rewrites the files in place
#   format.sh --check   changes nothing; fails and shows the difference when
#                       a file is not formatted
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(app archive bench dialog draft editions sheet slip tests win32)

tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  . scripts/deps.sh
  numora_install_missing
  tool=$(command -v clang-format-14 || command -v clang-format)
fi
mapfile -t files < <(git ls-files -- "${folders[@]}" | grep -E '\.(cpp|h)$')

if [ "${1:-}" != "--check" ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi
status=0
for f in "${files[@]}"; do
  if ! "$tool" "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" -; then
    status=1
  fi
done
[ "$status" -eq 0 ] || echo "Not formatted: run scripts/format.sh" >&2
exit "$status"
