#!/usr/bin/env bash
# Builds the suite under one sanitizer and runs it whole:
#   scripts/sanitize.sh address   # AddressSanitizer with its leak checker and
#                                 # UndefinedBehaviorSanitizer, in build-asan
#   scripts/sanitize.sh thread    # ThreadSanitizer, in build-tsan
# Installs missing Debian packages first. HARBROOK_JOBS sets the parallel jobs
# (default: the number of processors); HARBROOK_BUILD_DIR another build folder.
# Each test carries its sanitizer's settings and suppression files
# (tests/sanitizers/), so plain ctest in the build folder runs it again.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  address) sanitize=address,undefined; folder=build-asan; runtimes=(libasan8 libubsan1) ;;
  thread) sanitize=thread; folder=build-tsan; runtimes=(libtsan2) ;;
  *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac
shift

./scripts/install-deps.sh "${runtimes[@]}"
BUILD_DIR=${HARBROOK_BUILD_DIR:-$folder}
JOBS=${HARBROOK_JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARBROOK_SANITIZE="$sanitize" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" "$@"
