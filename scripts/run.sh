#!/usr/bin/env bash
# The main job: installs what is missing, builds everything and runs the demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build
"$root/build/tools/zarn-demo" "$@"
