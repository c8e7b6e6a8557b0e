#!/usr/bin/env bash
# Writes docs/screenshot.png: the window after a connection test against the
# simulated module, on a virtual X display (Xvfb). Builds what it needs into
# build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
output="${1:-docs/screenshot.png}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" -j2 --target zelmoran-screenshot zelmoran-modsim >/dev/null

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "${fifo:-}"
}
trap cleanup EXIT

# A free display number.
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done

# The simulated module prints its pseudo-terminal's path first.
fifo=$(mktemp -u)
mkfifo "$fifo"
"$build/zelmoran-modsim" >"$fifo" 2>/dev/null &
pids+=($!)
exec 3<"$fifo"
read -r device <&3

mkdir -p "$(dirname "$output")"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb ZELMORAN_COM1="$device" \
  "$build/zelmoran-screenshot" "$output"
