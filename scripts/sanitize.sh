#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole test suite there. Any report fails the test
# that caused it: UBSan aborts on the first finding, ASan always does.
# Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build-asan -DZEL_SANITIZE=ON
cd build-asan
# Leak checking stays off (the tests set detect_leaks=0): Qt keeps global
# allocations (plugins, codecs, fonts) until the process ends.
ctest --output-on-failure -j2 "$@"
