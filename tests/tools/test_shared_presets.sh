#!/usr/bin/env bash
# A preset saved through the VST3 editor is listed in the VST2 editor and loads there, both
# installed by scripts/install.sh into a temporary HOME: zarn-editor-host types a value into the
# VST3 editor's shape-mix knob and saves the patch through its Save Preset box under a new name
# (--save-preset); a second run opens the VST2 editor, whose preset page must list that preset,
# and whose engine must get the typed value when it loads (--expect-preset). The file lies in the
# shared data folder once, next to the preset database, and neither run wrote anything into the
# plug-ins' own folders. Run under a virtual X server; exit 77 (skip) without a display.
# Usage: test_shared_presets.sh ZARN_EDITOR_HOST SOURCE_DIR BUILD_DIR
set -uo pipefail
editor_host="$1"
source_dir="$2"
build_dir="$3"
work="$(mktemp -d /tmp/zarn-shared-presets-XXXXXX)"
trap 'rm -rf -- "$work"' EXIT
unset ZARN_HOME ZARN_LOG XDG_DATA_HOME
export HOME="$work/home"
mkdir -p "$HOME"
shared="$HOME/.local/share/k-vz/Zarn"
vst2="$HOME/.vst/Zarn.so"
vst3="$HOME/.vst3/Zarn.vst3"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
bash "$source_dir/scripts/install.sh" --build "$build_dir" >"$work/install.txt" 2>&1 \
  || { cat "$work/install.txt"; echo "FAIL: the install failed" >&2; exit 1; }
# The skin the installed editors read.
skin="$shared/Data/Scripts/Zarn.txt"
# A name no earlier run left (letters, digits and blanks: the host types it).
name="Shared Pad $$"
file="$name.vzp"
plugin_folders() { (cd "$HOME/.vst" && find . | sort; cd "$vst3" && find . | sort); }
before="$(plugin_folders)"

# run_host LABEL ARGS...: zarn-editor-host on an installed plug-in; a missing display skips.
run_host() {
  local label="$1" code
  shift
  "$editor_host" --seconds 0.5 --expect-skin "$skin" "$@" >"$work/$label.txt" 2>&1
  code=$?
  cat "$work/$label.txt"
  if [ "$code" -eq 77 ]; then
    echo "no X display: skipped"
    exit 77
  fi
  [ "$code" -eq 0 ] || fail "$label: zarn-editor-host $* exited with $code"
  return "$code"
}

# ---- saved through the VST3 editor ---------------------------------------------------------------
run_host vst3-save --vst3 "$vst3" --save-preset "$name" || exit 1
found="$(find "$shared" -name "$file" -type f)"
[ "$(grep -c . <<<"$found")" -eq 1 ] \
  || fail "not one '$file' in the shared data folder $shared: '$found'"
[ -n "$(find "$shared/PresetDatabase" -name '*.presetsdb' -type f 2>/dev/null)" ] \
  || fail "no preset database in the shared data folder: $(cd "$shared" && find . -maxdepth 2)"

# ---- listed and loaded in the VST2 editor ---------------------------------------------------------
run_host vst2-expect --vst2 "$vst2" --expect-preset "$name"

# Both formats met in the one data folder: the plug-ins' own folders (their links not followed)
# are as installed, and the preset is still there once.
after="$(plugin_folders)"
[ "$after" = "$before" ] \
  || fail "the plug-ins wrote into their own folders: $(diff <(echo "$before") <(echo "$after"))"
[ "$(find "$shared" -name "$file" -type f)" = "$found" ] \
  || fail "the preset file moved or was copied: $(find "$shared" -name "$file")"
for link in "$HOME/.vst/Zarn.data" "$vst3/Contents/Resources/Zarn.data"; do
  [ -L "$link" ] && [ "$(readlink "$link")" = "$shared" ] || fail "$link is no longer a link to $shared"
done
if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "shared presets: \"$name\" saved through the VST3 editor, listed and loaded in the VST2 one"
