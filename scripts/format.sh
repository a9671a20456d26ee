#!/usr/bin/env bash
# Formats the product code with the checked-in .clang-format: scripts/format.sh
# With --check it changes nothing and fails, listing the files, when one is not formatted.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Every folder of product code; tests/ is not held to the format.
folders=(Platform KantilFrame ObjectLibrary KT_Files KT_View KT_Editor KT_VST KT_VST3 KT_AAX Projects TestProjects
  tools support)
mapfile -t files < <(git ls-files -- "${folders[@]/%//*}" | grep -E '\.(h|cpp)$')
# A source folder added beside these would silently escape the check: name it instead.
mapfile -t unlisted < <(git ls-files -- '*.h' '*.cpp' ':!tests/*' "${folders[@]/#/:!}")
if [ ${#unlisted[@]} -gt 0 ]; then
  echo "format: ${#unlisted[@]} files are in no folder of scripts/format.sh:"
  printf '  %s\n' "${unlisted[@]}"
  exit 1
fi
if [ "${1:-}" = "--check" ]; then
  # One run over every file; only when it finds a difference, a second pass names the files.
  if clang-format --dry-run --Werror "${files[@]}" >/dev/null 2>&1; then
    echo "format: ${#files[@]} files formatted"
    exit 0
  fi
  bad=()
  for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
  done
  if [ ${#bad[@]} -gt 0 ]; then
    echo "format: ${#bad[@]} files differ from .clang-format (run scripts/format.sh):"
    printf '  %s\n' "${bad[@]}"
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi
