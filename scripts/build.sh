#!/usr/bin/env bash
# Configures and builds incrementally into build/ (or $1); further arguments
# go to CMake. Configuring every time picks up folders added since.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir"
