#!/usr/bin/env bash
# Configures and builds incrementally into build/ (or $1); further arguments
# go to CMake. Configuring every time picks up folders added since.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
# A rebuild after a branch switch or in a second work tree takes its objects
# from ccache when it is installed (it is read when a folder is first configured).
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir"
