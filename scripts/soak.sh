#!/usr/bin/env bash
# The soak: roads of one MMS (check, then send) against simulated modules,
# eight at a time, each with a fault drawn for it (a hang-up at a random
# picture byte, silence after a random command, noise, a restart banner
# mid-upload, ERROR, MMS SEND FAIL, no SIM, unsolicited codes at random
# moments, among them other makes' lines and lines on no list, echo back on
# after a restart without banner, +CME ERROR to a query). Prints every road
# that did not end as its fault says, with what its module saw, and a
# summary. Exit code 0 when every road fit.
#
#   scripts/soak.sh [ROADS [PORTS [SEED [FAULT...]]]]   defaults: 300 roads, 8 ports
#
# FAULT names narrow the draw (hang-up, silence, noise, restart, ERROR,
# MMS-SEND-FAIL, no-SIM, notices, echo-after-restart, CME-ERROR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
scripts/build.sh "$build" >/dev/null
export ZEL_BUILD_DIR="$PWD/$build"
exec "$build/zel-soak" "${1:-300}" "${2:-8}" ${3:+"$3"} "${@:4}"
