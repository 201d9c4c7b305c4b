#!/usr/bin/env bash
# Builds everything and runs every test (GUI tests run offscreen); then runs
# each fuzz target briefly, and the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer, where any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
numora_install_missing
numora_build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

./scripts/fuzz.sh "${NUMORA_FUZZ_SECONDS:-20}"

numora_build build-asan -DNUMORA_SANITIZE=ON -DNUMORA_WITH_BENCH=OFF
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
