#!/usr/bin/env bash
# Cross-builds Qt 6.4.2 for 64-bit Windows (MinGW-w64) once, into a cache
# folder named by its version, and prints that folder.
#
#   scripts/windows-qt.sh [folder with the module tarballs]
#   scripts/windows-qt.sh --cached   (prints the folder if it is complete,
#                                     else fails; builds nothing)
#
# qtbase comes from Debian's source package (deb-src lines are added when
# missing); Qt Serial Port and Qt 5 Compat from their upstream tarballs, by
# default ../shared/qt-src beside the repository, checked against the
# SHA256SUMS file found with them. Any folder holding Qt's release archives of
# the same names (and their SHA256SUMS) will do.
#
# Only what the programs need is built: Core, Gui, Widgets (with Xml, which
# Qt 5 Compat's SAX classes need), SerialPort, Core5Compat, and the windows
# platform and style plugins. qtbase gets our own patches on top of Debian's
# (packaging/windows/qt-patches, each saying why). The cache folder counts
# as complete only once its stamp file is written, after the last install,
# naming the digest of those patches; a run that finds the folder without
# its stamp, or with other patches, starts over.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
qt_version=6.4.2
cache_root="${ZEL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zelmoran}"
prefix="$cache_root/qt-$qt_version-mingw-w64"
stamp="$prefix/.zelmoran-complete"
jobs="${ZEL_JOBS:-$(nproc)}"
patches=("$repo"/packaging/windows/qt-patches/*.patch)
patch_set="qtbase patches $(cat "${patches[@]}" | sha256sum | cut -c1-16)"
complete() { [ -f "$stamp" ] && grep -qxF "$patch_set" "$stamp"; }
if [ "${1:-}" = "--cached" ]; then
  complete && echo "$prefix"
  complete
  exit
fi
mkdir -p "$cache_root"
# One build at a time: a second caller waits and then finds the stamp.
exec 9>"$cache_root/qt-$qt_version-mingw-w64.lock"
flock 9
if complete; then
  echo "$prefix"
  exit 0
fi
# Looked for only when Qt is to be built: a complete cache needs no sources.
tarballs="$(cd "${1:-$repo/../shared/qt-src}" && pwd)"

log() { echo "windows-qt: $(date -u +%H:%M:%S) $*" >&2; }
started=$(date +%s)

# The cross compilers, Debian's host tools of the same Qt, and apt's source
# download (dpkg-source).
"$repo/scripts/deps-windows.sh"
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
case "$host_qt" in
  "$qt_version"*) ;;
  *) echo "windows-qt: the host's Qt tools are $host_qt, not $qt_version" >&2; exit 1 ;;
esac

(cd "$tarballs" && sha256sum --quiet -c SHA256SUMS) || {
  echo "windows-qt: the tarballs in $tarballs do not match their SHA256SUMS" >&2
  exit 1
}

# Nothing is installed until every module is built. The work folder stays
# until the end: a run interrupted in the middle of qtbase resumes there,
# with what ninja had compiled (25 minutes of it on two idle cores).
rm -rf "$prefix"
work="$cache_root/qt-$qt_version-mingw-w64.work"
mkdir -p "$work" "$prefix"

# The toolchain file lives in the cache: the installed Qt names it by its path.
toolchain="$prefix/mingw-w64-x86_64.cmake"
cp "$repo/cmake/mingw-w64-x86_64.cmake" "$toolchain"

# qtbase: Debian's source package, with Debian's patches applied.
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
  log "adding Debian's source lists"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -n 's/^Types: deb$/Types: deb-src/; /^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources \
      | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/zelmoran-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list \
      | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/zelmoran-deb-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq
fi
qtbase_src=$(find "$work" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n 1)
# Sources left by an interrupted run resume only if they carry these patches.
if [ -n "$qtbase_src" ] && ! grep -qxF "$patch_set" "$qtbase_src/.zelmoran-patches" 2>/dev/null; then
  rm -rf "$qtbase_src" "$work/qtbase-build"
  qtbase_src=
fi
if [ -z "$qtbase_src" ]; then
  log "fetching qtbase's source package"
  cd "$work"
  apt-get source -qq qt6-base="$host_qt" >/dev/null 2>&1 || apt-get source -qq qt6-base >/dev/null
  cd - >/dev/null
  qtbase_src=$(find "$work" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n 1)
  [ -d "$qtbase_src" ] || { echo "windows-qt: no qtbase sources in $work" >&2; exit 1; }
  for p in "${patches[@]}"; do
    log "applying $(basename "$p")"
    patch -d "$qtbase_src" -p1 -s <"$p"
  done
  echo "$patch_set" >"$qtbase_src/.zelmoran-patches"
fi

log "configuring qtbase"
cmake -S "$qtbase_src" -B "$work/qtbase-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_pkg_config=OFF \
  -DFEATURE_icu=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF \
  -DFEATURE_dbus=OFF \
  -DFEATURE_sql=OFF \
  -DFEATURE_network=OFF \
  -DFEATURE_printsupport=OFF \
  -DFEATURE_concurrent=OFF \
  -DFEATURE_testlib=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_tabletevent=OFF \
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
  >"$work/qtbase-configure.log" 2>&1 || {
    tail -n 40 "$work/qtbase-configure.log" >&2
    exit 1
  }
log "building qtbase"
cmake --build "$work/qtbase-build" -j "$jobs" >"$work/qtbase-build.log" 2>&1 || {
  tail -n 40 "$work/qtbase-build.log" >&2
  exit 1
}
cmake --install "$work/qtbase-build" >/dev/null

for module in qtserialport qt5compat; do
  log "building $module"
  rm -rf "$work/$module-everywhere-src-$qt_version" "$work/$module-build"
  tar -xJf "$tarballs/$module-everywhere-src-$qt_version.tar.xz" -C "$work"
  "$prefix/bin/qt-cmake" -S "$work/$module-everywhere-src-$qt_version" \
    -B "$work/$module-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
    >"$work/$module-configure.log" 2>&1 || {
      tail -n 40 "$work/$module-configure.log" >&2
      exit 1
    }
  cmake --build "$work/$module-build" -j "$jobs" >"$work/$module-build.log" 2>&1 || {
    tail -n 40 "$work/$module-build.log" >&2
    exit 1
  }
  cmake --install "$work/$module-build" >/dev/null
done

rm -rf "$work"
elapsed=$(($(date +%s) - started))
printf 'built %s in %ss from qt6-base %s\n%s\n' "$(date -u +%FT%TZ)" "$elapsed" "$host_qt" \
  "$patch_set" >"$stamp"
log "done in ${elapsed}s: $prefix"
echo "$prefix"
