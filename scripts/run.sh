#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-ins and zarn-render (the tools and tests
# only with scripts/build.sh build), installs the plug-ins for the user's hosts with the shared
# data folder (scripts/install.sh) and renders the default patch's built-in
# phrase through the installed VST3 bundle, loaded as a host loads it (extra arguments go to
# zarn-render, e.g. --rate 96000).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build -- Zarn zarn_vst3_bundle zarn-render
bash "$root/scripts/install.sh" --build "$root/build"
out="$root/build/zarn-phrase.wav"
# install.sh installs below ZARN_HOME when it is set.
home="${ZARN_HOME:-$HOME}"
"$root/build/tools/zarn-render" --plugin "$home/.vst3/Zarn.vst3" --out "$out" "$@"
echo "The plug-ins: $home/.vst/Zarn.so (VST2) and $home/.vst3/Zarn.vst3 (VST3)"
echo "The default patch playing its built-in phrase through the installed VST3 plug-in: $out"
