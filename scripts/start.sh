#!/usr/bin/env bash
# Starts build/zelmoran. When no serial adapter is present (or
# ZELMORAN_SIMULATE=1), COM1 is pointed at the simulated module first.
set -euo pipefail
cd "$(dirname "$0")/.."

has_adapter() { compgen -G "/dev/ttyUSB*" >/dev/null || compgen -G "/dev/ttyACM*" >/dev/null; }

if [ -z "${ZELMORAN_COM1:-}" ] && { [ "${ZELMORAN_SIMULATE:-}" = 1 ] || ! has_adapter; }; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  build/zelmoran-modsim --paced >"$fifo" 2>/dev/null &
  sim=$!
  trap 'kill $sim 2>/dev/null || true; rm -f "$fifo"' EXIT
  exec 3<"$fifo"
  read -r device <&3
  export ZELMORAN_COM1="$device"
  echo "No serial adapter found: COM1 is the simulated module on $device."
  build/zelmoran "$@"
else
  exec build/zelmoran "$@"
fi
