#!/usr/bin/env bash
# Builds everything and runs every test (GUI tests run offscreen); then
# builds and tests everything that needs no toolkit as if Qt were not there;
# cross-compiles the Windows programs and runs their tests under Wine;
# runs each fuzz target briefly, and the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, where any finding fails
# the run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
numora_install_missing
numora_build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

# The money texts, archive, dialogs and editions' rules stand without Qt:
# a front end on another toolkit builds on exactly these.
numora_build build-nogui -DNUMORA_WITH_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DNUMORA_WITH_BENCH=OFF
ctest --test-dir build-nogui --output-on-failure -j "$(nproc)"

# The same sources as Windows programs, tested under Wine.
./scripts/windows.sh

./scripts/fuzz.sh "${NUMORA_FUZZ_SECONDS:-20}"

numora_build build-asan -DNUMORA_SANITIZE=ON -DNUMORA_WITH_BENCH=OFF
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
