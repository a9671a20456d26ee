#!/usr/bin/env bash
# The installed plug-ins, loaded as a host loads them (zarn-render --plugin) with a fresh home:
# a load of the init patch prints to standard error only what the log's start-up writes there
# (the log file it looked for, "no deskTopFile found"); ZARN_LOG=stderr shows the log's lines,
# ZARN_LOG=errors only its warnings and errors; both formats read and write the one shared data
# folder (preferences, MIDI bank cache), nothing inside the plug-ins' folders.
# Usage: test_quiet_log.sh ZARN_RENDER SOURCE_DIR BUILD_DIR
set -uo pipefail
render="$1"
source_dir="$2"
build_dir="$3"
work="$(mktemp -d /tmp/zarn-quiet-log-XXXXXX)"
trap 'rm -rf -- "$work"' EXIT
unset ZARN_LOG XDG_DATA_HOME
export HOME="$work/home" ZARN_HOME="$work/home"
mkdir -p "$HOME"
shared="$HOME/.local/share/k-vz/Zarn"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
bash "$source_dir/scripts/install.sh" --build "$build_dir" >"$work/install.txt" 2>&1 \
  || { cat "$work/install.txt"; fail "the install failed"; exit 1; }
plugins=("$HOME/.vst3/Zarn.vst3" "$HOME/.vst/Zarn.so")
before="$(cd "$HOME/.vst" && find . | sort; cd "$HOME/.vst3" && find . | sort)"

# Lines of the plug-in on standard error (zarn-render's own closing line left out).
plugin_lines() { grep -v '^zarn-render: wrote ' "$1"; }
for plugin in "${plugins[@]}"; do
  name="$(basename "$plugin")"
  "$render" --plugin "$plugin" --out "$work/out.wav" --tail 0 2>"$work/quiet.txt" >/dev/null \
    || { cat "$work/quiet.txt"; fail "$name: the render failed"; continue; }
  expected="$(printf '%s \nno deskTopFile found \n' "$HOME/Desktop/Zarn.log")"
  [ "$(plugin_lines "$work/quiet.txt")" = "$expected" ] \
    || fail "$name: unasked, standard error held more than the log's start-up notes: $(head -c 2000 "$work/quiet.txt")"
  ZARN_LOG=stderr "$render" --plugin "$plugin" --out "$work/out.wav" --tail 0 2>"$work/all.txt" >/dev/null \
    || fail "$name: the render with ZARN_LOG=stderr failed"
  grep -q "^TRYING TO RETRIEVE" "$work/all.txt" || fail "$name: ZARN_LOG=stderr did not show the log"
  grep -q "^using ALTERNATE_DIRECTORY" "$work/all.txt" || fail "$name: the data folder link was not used"
  ZARN_LOG=errors "$render" --plugin "$plugin" --out "$work/out.wav" --tail 0 2>"$work/errors.txt" >/dev/null \
    || fail "$name: the render with ZARN_LOG=errors failed"
  grep -q "TRYING TO RETRIEVE" "$work/errors.txt" && fail "$name: ZARN_LOG=errors showed progress lines"
done
# Both formats use the one data folder: what an instance writes lands there, not beside the
# libraries or inside the bundle.
[ -f "$shared/Presets/Zarn/MIDI Programs/Midi.Bank.Cache.txt" ] \
  || fail "no MIDI bank cache in the shared data folder: $(cd "$shared" && find . | head -20)"
after="$(cd "$HOME/.vst" && find . | sort; cd "$HOME/.vst3" && find . | sort)"
[ "$after" = "$before" ] || fail "the plug-ins wrote into their own folders: $(diff <(echo "$before") <(echo "$after"))"
if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "quiet log: all checks passed"
