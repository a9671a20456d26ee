#!/usr/bin/env bash
# Configures and builds one build folder:
#   scripts/build.sh <folder> [cmake options...] [-- targets...]
# Without targets it builds everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
options=(); targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  options+=("$1"); shift
done
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
ninja -C "$root/$dir" -j "$jobs" "${targets[@]}"
