#!/usr/bin/env bash
# Cross-builds the Windows programs (zelmoran.exe, zelmoran-cli.exe) into
# build-windows/ (or $1) with the cross-built Qt from scripts/windows-qt.sh,
# building that Qt first when its cache is not there, and packs the zip and
# the installer. Further arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-windows}"
shift || true
qt="$(scripts/windows-qt.sh)"
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
"$qt/bin/qt-cmake" -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$dir"
(cd "$dir" && cpack -C Release >/dev/null)
ls "$dir"/zelmoran-*-windows-x64.zip "$dir"/zelmoran-*-windows-x64.exe
