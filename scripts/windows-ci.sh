#!/usr/bin/env bash
# The Windows part of a CI run, within the seconds it is given: the
# cross-built Qt when its cache is cold and the time allows it, then the
# Windows programs, then their tests under Wine (in build/, which ./test
# made). What it cannot do in time it says plainly, and the Wine tests stay
# skipped; it fails only when a build or a test does.
#
#   scripts/windows-ci.sh SECONDS-LEFT
set -euo pipefail
cd "$(dirname "$0")/.."
left=${1:?"usage: scripts/windows-ci.sh SECONDS-LEFT"}
# Building the programs and running their tests under Wine, with a margin.
programs_need=480
# Qt cold on two idle cores: qtbase, Qt Serial Port and Qt 5 Compat took
# 1850 s; with a margin.
qt_need=${ZEL_QT_COLD_SECONDS:-2100}
start=$SECONDS

if ! scripts/windows-qt.sh --cached >/dev/null; then
  if [ "$left" -lt $((qt_need + programs_need)) ]; then
    echo "Windows programs: not tested under Wine: the cross-built Qt is not in its cache," \
         "and ${left} s are left of the run, fewer than the $((qt_need + programs_need)) s it" \
         "takes to build it and them."
    exit 0
  fi
  rc=0
  timeout $((left - programs_need)) scripts/windows-qt.sh >/dev/null || rc=$?
  if [ "$rc" -eq 124 ]; then
    echo "Windows programs: not tested under Wine: the cross-built Qt did not finish in the" \
         "time left (the next run resumes it where it stopped)."
    exit 0
  fi
  [ "$rc" -eq 0 ] || exit "$rc"
  echo "Windows programs: the cross-built Qt took $((SECONDS - start)) s"
fi
scripts/deps-windows.sh
scripts/windows-build.sh build-windows >/dev/null
cd build
ctest --output-on-failure -L wine
