#!/usr/bin/env bash
# The static checks: every tracked C++ file laid out as .clang-format says,
# and clang-tidy (.clang-tidy) over the product's sources (link, mms, serial,
# station, ui, app, cli, tools) without a finding. Fails on any difference or finding.
# clang-tidy reads the compile commands of build/ (or $1), which is built
# first (incrementally) for the headers the build generates.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"

mapfile -t tracked < <(git ls-files -- '*.cpp' '*.h')
echo "clang-format: ${#tracked[@]} files"
clang-format --dry-run -Werror "${tracked[@]}"

scripts/build.sh "$dir" >/dev/null
# The product's tracked sources that the build compiles.
mapfile -t sources < <(python3 - "$dir/compile_commands.json" <<'EOF'
import json, os, subprocess, sys
compiled = {os.path.realpath(entry["file"]) for entry in json.load(open(sys.argv[1]))}
tracked = subprocess.run(["git", "ls-files", "--", *(f"{d}/*.cpp" for d in
                          ("link", "mms", "serial", "station", "records", "ui", "app", "cli", "tools"))],
                         capture_output=True, text=True, check=True).stdout.split()
print("\n".join(f for f in tracked if os.path.realpath(f) in compiled))
EOF
)
echo "clang-tidy: ${#sources[@]} files"
# One file per process, as many at once as there are cores; a file's findings
# are printed together once its run ends.
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c \
    'out=$(clang-tidy --quiet -p "$0" "$1" 2>&1) || { printf "%s\n" "$out"; exit 1; }' "$dir"
echo "lint: no difference, no finding"
