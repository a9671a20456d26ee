#!/usr/bin/env bash
# scripts/install.sh with HOME in a temporary folder: installs into the default folders,
# reinstalls over an older install (whose stale libraries must go, while the user's presets and
# settings in the data folders stay), installs into folders given with --vst2-dir and
# --vst3-dir, and refuses a missing build without touching anything.
# Usage: test_install.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir="$1"
build_dir="$2"
install="$source_dir/scripts/install.sh"
work="$(mktemp -d /tmp/zarn-install-test-XXXXXX)"
trap 'rm -rf -- "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
same() { cmp -s "$1" "$2" || fail "$2 is not a copy of $1"; }
# Folders compared by their names and contents.
# The editor's font comes from the build, not the source tree: it is left out of the comparison.
same_tree() {
  local copy
  copy="$(mktemp -d)"
  cp -R "$2/." "$copy"
  rm -f "$copy/Data/Fonts/DejaVuSans.ttf"
  (cd "$copy" && rmdir -p --ignore-fail-on-non-empty Data/Fonts 2>/dev/null || true)
  diff -r "$1" "$copy" >/dev/null || fail "$2 differs from $1"
  rm -rf -- "$copy"
}
# The libraries come from the build, the data folders from the source tree (the build's copies
# may hold what runs from the build folder wrote there).
installed_as_built() {
  same "$build_dir/Zarn.so" "$1/Zarn.so"
  same_tree "$source_dir/data/Zarn.data" "$1/Zarn.data"
  same "$build_dir/Zarn.data/Data/Fonts/DejaVuSans.ttf" "$1/Zarn.data/Data/Fonts/DejaVuSans.ttf"
  same "$build_dir/Zarn.vst3/Contents/x86_64-linux/Zarn.so" "$2/Zarn.vst3/Contents/x86_64-linux/Zarn.so"
  same_tree "$source_dir/data/Zarn.data" "$2/Zarn.vst3/Contents/Resources/Zarn.data"
  same "$build_dir/Zarn.data/Data/Fonts/DejaVuSans.ttf" \
    "$2/Zarn.vst3/Contents/Resources/Zarn.data/Data/Fonts/DejaVuSans.ttf"
  [ ! -e "$2/Zarn.vst3/Contents/old-architecture" ] || fail "a stale library of the old bundle is left"
}
no_leftovers() {
  local left
  left="$(find "$1" -maxdepth 1 -name '.Zarn*' | head -1)"
  [ -z "$left" ] || fail "a temporary item is left in $1: $left"
}

# A first install into the default folders.
out="$(bash "$install" --build "$build_dir" 2>&1)" || fail "the first install failed: $out"
same "$build_dir/Zarn.so" "$HOME/.vst/Zarn.so"
installed_as_built "$HOME/.vst" "$HOME/.vst3"
echo "$out" | grep -q "$HOME/.vst3/Zarn.vst3" || fail "the install does not say where the bundle went: $out"
echo "$out" | grep -q "$HOME/.vst/Zarn.so" || fail "the install does not say where Zarn.so went: $out"

# An older install: its libraries are replaced and a stale one goes, a shipped file the user
# changed comes new, and what the user made in the data folders (presets, settings) stays.
echo old > "$HOME/.vst/Zarn.so"
mkdir -p "$HOME/.vst3/Zarn.vst3/Contents/old-architecture"
echo stale > "$HOME/.vst3/Zarn.vst3/Contents/old-architecture/Zarn.so"
echo old > "$HOME/.vst3/Zarn.vst3/Contents/x86_64-linux/Zarn.so"
echo keep > "$HOME/.vst3/Other.txt"
shipped="$(cd "$source_dir/data/Zarn.data" && find . -type f | head -1)"
[ -n "$shipped" ] || fail "the data folder holds no file"
echo changed > "$HOME/.vst/Zarn.data/$shipped"
user_files=("Presets/Zarn/My Patches/first sound.vzp" "Support/com.k-vz.Zarn.midiassign.txt")
for f in "${user_files[@]}"; do
  for data in "$HOME/.vst/Zarn.data" "$HOME/.vst3/Zarn.vst3/Contents/Resources/Zarn.data"; do
    mkdir -p "$data/$(dirname "$f")"
    echo "mine: $f" > "$data/$f"
  done
done
out="$(bash "$install" --build "$build_dir" 2>&1)" || fail "the reinstall failed: $out"
for f in "${user_files[@]}"; do
  for data in "$HOME/.vst/Zarn.data" "$HOME/.vst3/Zarn.vst3/Contents/Resources/Zarn.data"; do
    [ "$(cat "$data/$f" 2>/dev/null)" = "mine: $f" ] || fail "the reinstall lost $data/$f"
    rm -f -- "$data/$f"
    rmdir -p --ignore-fail-on-non-empty -- "$data/$(dirname "$f")"
  done
done
same "$build_dir/Zarn.so" "$HOME/.vst/Zarn.so"
installed_as_built "$HOME/.vst" "$HOME/.vst3"
[ -f "$HOME/.vst3/Other.txt" ] || fail "the reinstall removed another plug-in's file"
no_leftovers "$HOME/.vst"
no_leftovers "$HOME/.vst3"

# Folders of the user's choice (with a space in the name).
out="$(bash "$install" --build "$build_dir" --vst2-dir "$work/my vst" --vst3-dir "$work/my vst3" 2>&1)" \
  || fail "the install into given folders failed: $out"
installed_as_built "$work/my vst" "$work/my vst3"

# A missing build: refused with a message, nothing made.
out="$(bash "$install" --build "$work/no-build" --vst2-dir "$work/none2" --vst3-dir "$work/none3" 2>&1)"
code=$?
[ "$code" -eq 1 ] || fail "a missing build gave exit code $code"
echo "$out" | grep -q "no complete build in '$work/no-build'" || fail "no clear message for a missing build: $out"
[ ! -e "$work/none2" ] && [ ! -e "$work/none3" ] || fail "a refused install made folders"

# A bad option.
bash "$install" --vst3-dir >/dev/null 2>&1
[ $? -eq 2 ] || fail "an option without its folder was not refused"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "install.sh: all checks passed"
