#!/usr/bin/env bash
# Builds everything and runs every test (GUI tests run offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
numora_install_missing
numora_build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
