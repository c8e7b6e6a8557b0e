#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it, starting from the
# checked-in corpus of real module replies. New inputs go to
# build-fuzz/corpus and a failing input to build-fuzz/artifacts/; fuzz/corpus
# is only read.
# Usage: scripts/fuzz.sh [seconds, default 60] [more libFuzzer options]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
seconds="${1:-60}"
shift || true
dir=build-fuzz

if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DZEL_FUZZ=ON -DZEL_SANITIZE=ON
fi
cmake --build "$dir" --target zel-fuzz-dialogue
mkdir -p "$dir/corpus" "$dir/artifacts"

# Inputs longer than a few replies find nothing new and only run slower.
"$dir/zel-fuzz-dialogue" -max_total_time="$seconds" -max_len=1024 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$@" "$dir/corpus" fuzz/corpus
