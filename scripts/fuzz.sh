#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for the
# seconds given (default 600). Inputs that found new paths are kept in
# build-fuzz/corpus/<target>; an input that fails is saved as
# build-fuzz/<target>-crash-... and the run stops with its report.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
numora_install_missing
seconds="${1:-600}"

[ -f build-fuzz/CMakeCache.txt ] || cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

for target in money report; do
  mkdir -p "build-fuzz/corpus/$target"
  log="build-fuzz/$target-fuzz.log"
  echo "Fuzzing $target for ${seconds}s (log: $log)"
  if ! "build-fuzz/tests/fuzz/${target}_fuzz" "build-fuzz/corpus/$target" "tests/fuzz/seeds/$target" \
      -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/$target-" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $target failed" >&2
    exit 1
  fi
  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$log" || tail -n 5 "$log"
  grep -E "^#[0-9]+[[:space:]]+DONE" "$log" || true
done
