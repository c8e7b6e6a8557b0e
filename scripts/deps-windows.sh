#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its tests need, only
# those that are missing: the MinGW-w64 cross compilers (posix thread model),
# the host's Qt tools of the same version, apt's source download, NSIS for
# the installer and Wine to run the programs.
#
# Wine's 64-bit loader is all it takes: the programs and their installer are
# 64-bit (NSIS's amd64 stubs). wine32 is not installed on purpose: with it,
# Debian's `wine` starts the 32-bit loader for every program, and a kernel
# without 32-bit support (as on the CI machines) cannot run that at all.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils
  cmake ninja-build
  nsis
  wine wine64
  xvfb x11-utils                # the window on a virtual display; xwininfo finds it
)

"$(dirname "$0")/install-missing.sh" "${packages[@]}"
