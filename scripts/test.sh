#!/usr/bin/env bash
# Checks the formatting; builds everything and runs every test (GUI tests
# run offscreen); builds and tests everything that needs no toolkit as if Qt
# were not there; cross-compiles the Windows programs and runs their tests
# under Wine; runs each fuzz target briefly, and the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, where any finding fails
# the run; and the dialogs and the Qt windows once more under
# ThreadSanitizer, where the window's thread and the work beside it meet.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
numora_install_missing
# One of CMakePresets.json's presets: configured once, built, tested.
numora_preset() {
  [ -f "$2/CMakeCache.txt" ] || cmake --preset "$1"
  cmake --build --preset "$1" -j "$(nproc)"
  ctest --preset "$1" -j "$(nproc)"
}

# The formatted folders stay formatted.
./scripts/format.sh --check

numora_preset default build

# The money texts, archive, dialogs and editions' rules stand without Qt:
# a front end on another toolkit builds on exactly these.
numora_preset nogui build-nogui

# The same sources as Windows programs, tested under Wine.
./scripts/windows.sh

./scripts/fuzz.sh "${NUMORA_FUZZ_SECONDS:-20}"

numora_preset asan build-asan

# Where the window's thread and the work beside it meet. Qt is not built for
# ThreadSanitizer: tests/qt_tsan.supp names the handovers of Qt's own that
# it cannot see. Left out: the power-cut, shared-disk and namespace tests
# (no window, already under the sanitizers above), odd_archive_test (one
# thread, gigabytes read: minutes under ThreadSanitizer), kept_count_qt
# (the program itself, killed and started again: its own Qt has no inline
# pool; the draft's thread is checked by draft_test), desktop_open_test
# (one thread of its own, on Qt's X11 platform, whose D-Bus thread the
# sanitizer cannot follow into Qt), and desktop_test
# and print_queue_test, whose real save and print dialogs run Qt's
# file-information thread, and for the same reason the two cases of
# cashier_test and shared_archive_test with Qt's real save dialog
# (CMakePresets.json's GTEST_FILTER).
numora_preset tsan build-tsan
