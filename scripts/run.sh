#!/usr/bin/env bash
# Builds and starts one edition: numora (default), orvanta or raziz.
set -euo pipefail
cd "$(dirname "$0")/.."
edition="${1:-numora}"
case "$edition" in
  numora) program=Numora ;;
  orvanta) program=Orvanta ;;
  raziz) program=Raziz ;;
  *) echo "usage: $0 [numora|orvanta|raziz]" >&2; exit 2 ;;
esac
. scripts/deps.sh
numora_install_missing
# Only the program and what it links: the tests and benchmarks can wait.
numora_configure build
cmake --build build -j "$(nproc)" --target "$program"
exec "build/editions/$program"
