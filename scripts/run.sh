#!/usr/bin/env bash
# The main job: installs what is missing, builds the library and zarn-render and renders the default patch's
# built-in phrase to a WAV file (extra arguments go to zarn-render, e.g. --rate 96000).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build -- zarn-render
out="$root/build/zarn-phrase.wav"
"$root/build/tools/zarn-render" --out "$out" "$@"
echo "The default patch playing its built-in phrase: $out"
