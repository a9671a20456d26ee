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
# ZARN_JOBS caps the parallel compile jobs (several builds sharing one machine).
jobs="${ZARN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# ccache (when installed): entries that do not depend on the checkout's folder, so that a clone in
# another folder (CI's) finds what a build of the same code elsewhere left; precompiled headers
# are cached too. Settings of the caller's environment win.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
ninja -C "$root/$dir" -j "$jobs" "${targets[@]}"
