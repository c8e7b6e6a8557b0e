#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-5compat-dev libgl-dev
  qt6-qpa-plugins qt6-gtk-platformtheme
  fonts-wqy-microhei            # CJK font: the window's Chinese texts
  xvfb xauth imagemagick        # headless window tests and screenshots
  qt6-wayland weston            # the window on Wayland, as desktops have them
  clang libclang-rt-14-dev      # the fuzz target
  clang-format clang-tidy       # the static checks (scripts/lint.sh)
  python3 procps
  python3-jsonschema            # the runner's JSON lines checked against their schema
  desktop-file-utils appstream  # validators of the desktop entry and the metainfo
  dpkg-dev lintian fakeroot     # the .deb: shlibdeps, and its check
  librsvg2-bin man-db           # the icon drawing rendered, the manual pages checked
  libqt6sql6-sqlite libqt6sql6-psql  # the results store through Qt SQL's drivers
  postgresql                    # a real server the store's tests start themselves
  qt6-charts-dev qt6-svg-dev libqt6opengl6-dev  # the report's charts, drawn as SVG (Charts needs OpenGL's CMake files)
  chromium                      # the report's page rendered headless in its test
)

"$(dirname "$0")/install-missing.sh" "${packages[@]}"
