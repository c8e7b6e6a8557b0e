#!/usr/bin/env bash
# The sanitizer runs, each in a build folder of its own:
#   address  AddressSanitizer and UndefinedBehaviorSanitizer, build-asan/: the
#            whole suite. Any report fails the test that caused it: UBSan
#            aborts on the first finding, ASan always does.
#   thread   ThreadSanitizer, build-tsan/: the console runner's unit,
#            end-to-end and soak tests (the runner is the program that runs
#            threads of its own: one per port). Every report fails its test
#            and is printed here from build-tsan/tsan-reports/.
#
#   scripts/sanitize.sh [address|thread] [ctest arguments...]
# Without a name both run; ctest arguments go to the run named.
set -euo pipefail
cd "$(dirname "$0")/.."
which=both
case "${1:-}" in
  address|thread) which=$1; shift ;;
esac
scripts/deps.sh

if [ "$which" != thread ]; then
  scripts/build.sh build-asan -DZEL_SANITIZE=ON
  # Leak checking stays off (the tests set detect_leaks=0): Qt keeps global
  # allocations (plugins, codecs, fonts) until the process ends.
  (cd build-asan && ctest --output-on-failure -j2 "$@")
fi

if [ "$which" != address ]; then
  cmake -S . -B build-tsan -G Ninja -DZEL_SANITIZE_THREAD=ON >/dev/null
  cmake --build build-tsan --target zel-runner-tests
  reports=build-tsan/tsan-reports
  rm -rf "$reports"
  mkdir -p "$reports"
  status=0
  (cd build-tsan && ctest --output-on-failure -j2 -R '^(unit_cli_|e2e_cli_|soak_)' "$@") || status=$?
  if compgen -G "$reports/report.*" >/dev/null; then
    echo "ThreadSanitizer reports:"
    cat "$reports"/report.*
    status=1
  fi
  exit "$status"
fi
