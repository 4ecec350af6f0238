#!/usr/bin/env bash
# Runs the Korvex client/simulator suite once under ThreadSanitizer, in its own
# build folder, using the existing HARBROOK_SANITIZE setting (no new option).
#   tests/platform/korvex/run_tsan.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD=${1:-build-tsan}
cmake -S . -B "$BUILD" -DHARBROOK_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target korvex_tests recorder-sim
# The test carries the sanitizer's settings and suppressions (CMakeLists.txt).
ctest --test-dir "$BUILD" -R '^korvex_tests$' --output-on-failure
