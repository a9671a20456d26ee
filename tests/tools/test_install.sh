#!/usr/bin/env bash
# scripts/install.sh with HOME in a temporary folder: the first install makes one data folder in
# the application-data folder and links both plug-ins to it; an install over an older one (a data
# folder per format) moves the user's files of both into the shared folder, keeps both of two
# that collide and a shipped file the user changed; a second install keeps the user's presets,
# preset database and changed skin (the new one beside it as .new) and replaces what an earlier
# install shipped; ZARN_HOME re-roots every folder; given folders are used; a missing build and
# a bad option are refused without touching anything.
# Usage: test_install.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir="$1"
build_dir="$2"
install="$source_dir/scripts/install.sh"
work="$(mktemp -d /tmp/zarn-install-test-XXXXXX)"
trap 'rm -rf -- "$work"' EXIT
unset ZARN_HOME XDG_DATA_HOME
export HOME="$work/home"
mkdir -p "$HOME"
shared="$HOME/.local/share/k-vz/Zarn"
skin="Data/Scripts/Zarn.txt"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
same() { cmp -s "$1" "$2" || fail "$2 is not a copy of $1"; }
holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ] || fail "$1 does not hold '$2'"; }
run_install() { out="$(bash "$install" --build "$build_dir" "$@" 2>&1)" || fail "install $* failed: $out"; }
says() { grep -qF -- "$1" <<<"$out" || fail "the install does not say '$1': $out"; }
# The shipped files (the source tree's data folder, the build's font and pictures) are in the data
# folder.
shipped_in() {
  local rel
  while IFS= read -r rel; do
    # A shipped file the user changed stays, the new one beside it.
    if [ -e "$1/$rel.new" ]; then same "$source_dir/data/Zarn.data/$rel" "$1/$rel.new"
    else same "$source_dir/data/Zarn.data/$rel" "$1/$rel"; fi
  done < <(cd "$source_dir/data/Zarn.data" && find . -type f | sed 's|^\./||')
  same "$build_dir/Zarn.data/Data/Fonts/DejaVuSans.ttf" "$1/Data/Fonts/DejaVuSans.ttf"
  # The pictures the build draws.
  while IFS= read -r rel; do
    same "$build_dir/Zarn.data/Data/Images/$rel" "$1/Data/Images/$rel"
  done < <(cd "$build_dir/Zarn.data/Data/Images" && find . -type f | sed 's|^\./||')
  [ -n "$(ls -A "$1/Data/Images" 2>/dev/null)" ] || fail "no pictures in $1/Data/Images"
  [ -s "$1/.shipped.sha256" ] || fail "no manifest of the shipped files in $1"
}
# The libraries as built, each with a link Zarn.data to the data folder.
installed() { # VST2_FOLDER VST3_FOLDER DATA_FOLDER
  same "$build_dir/Zarn.so" "$1/Zarn.so"
  same "$build_dir/Zarn.vst3/Contents/x86_64-linux/Zarn.so" "$2/Zarn.vst3/Contents/x86_64-linux/Zarn.so"
  for link in "$1/Zarn.data" "$2/Zarn.vst3/Contents/Resources/Zarn.data"; do
    [ -L "$link" ] && [ "$(readlink "$link")" = "$3" ] || fail "$link is not a link to $3"
  done
  shipped_in "$3"
  [ ! -e "$2/Zarn.vst3/Contents/old-architecture" ] || fail "a stale library of the old bundle is left"
}
no_leftovers() {
  local left
  left="$(find "$1" -maxdepth 1 -name '.Zarn*' -o -maxdepth 1 -name '.install-*' | head -1)"
  [ -z "$left" ] || fail "a temporary item is left in $1: $left"
}

# ---- an older install: one data folder per format, both holding the user's files -------------
old2="$HOME/.vst/Zarn.data"
old3="$HOME/.vst3/Zarn.vst3/Contents/Resources/Zarn.data"
mkdir -p "$HOME/.vst" "$HOME/.vst3"
echo old > "$HOME/.vst/Zarn.so"
cp -R "$build_dir/Zarn.vst3" "$HOME/.vst3/Zarn.vst3"
rm -rf "$old3"
mkdir -p "$HOME/.vst3/Zarn.vst3/Contents/old-architecture"
echo stale > "$HOME/.vst3/Zarn.vst3/Contents/old-architecture/Zarn.so"
cp -R "$source_dir/data/Zarn.data" "$old2"
cp -R "$source_dir/data/Zarn.data" "$old3"
echo "my skin" > "$old2/$skin" # "save changes" wrote the skin back
presets="UserPresets/Zarn"
for data in "$old2" "$old3"; do
  mkdir -p "$data/$presets/Leads" "$data/Support"
  echo "same in both" > "$data/$presets/Leads/Shared.vzp"
done
echo "vst2 bass" > "$old2/$presets/Bass.vzp"
echo "vst3 bass" > "$old3/$presets/Bass.vzp"
echo "vst2 only" > "$old2/$presets/Leads/Two.vzp"
echo "vst3 only" > "$old3/$presets/Three.vzp"
echo "vst2 assign" > "$old2/Support/com.k-vz.Zarn.midiassign.txt"
echo "vst3 assign" > "$old3/Support/com.k-vz.Zarn.midiassign.txt"
mkdir -p "$old3/PresetDatabase"
echo "database" > "$old3/PresetDatabase/Zarn_Presets.presetsdb"
echo keep > "$HOME/.vst3/Other.txt"

run_install
installed "$HOME/.vst" "$HOME/.vst3" "$shared"
holds "$shared/$presets/Bass.vzp" "vst2 bass"
holds "$shared/$presets/Bass (2).vzp" "vst3 bass"
holds "$shared/$presets/Leads/Shared.vzp" "same in both"
[ ! -e "$shared/$presets/Leads/Shared (2).vzp" ] || fail "a file the same in both was kept twice"
holds "$shared/$presets/Leads/Two.vzp" "vst2 only"
holds "$shared/$presets/Three.vzp" "vst3 only"
holds "$shared/Support/com.k-vz.Zarn.midiassign.txt" "vst2 assign"
holds "$shared/Support/com.k-vz.Zarn.midiassign (2).txt" "vst3 assign"
holds "$shared/PresetDatabase/Zarn_Presets.presetsdb" "database"
holds "$shared/$skin" "my skin"
same "$source_dir/data/Zarn.data/$skin" "$shared/$skin.new"
says "moved your files from $old2 into $shared"
says "moved your files from $old3 into $shared"
says "$presets/Bass.vzp -> $presets/Bass (2).vzp"
says "$presets/Three.vzp"
says "kept your changed $skin"
[ -f "$HOME/.vst3/Other.txt" ] || fail "the install removed another plug-in's file"
no_leftovers "$HOME/.vst"
no_leftovers "$HOME/.vst3"
no_leftovers "$shared"

# ---- a second install: the user's presets, database and changed skin stay ----------------------
echo "saved later" > "$shared/$presets/Later.vzp"
rm "$shared/$skin.new"
# A shipped file as an earlier install shipped it (its checksum in the manifest) is replaced.
nksmap="Data/Zarn.nksmap"
echo "shipped before" > "$shared/$nksmap"
echo "$(sha256sum < "$shared/$nksmap" | cut -d' ' -f1) $nksmap" >> "$shared/.shipped.sha256"
run_install
installed "$HOME/.vst" "$HOME/.vst3" "$shared"
holds "$shared/$presets/Later.vzp" "saved later"
holds "$shared/$presets/Bass (2).vzp" "vst3 bass"
holds "$shared/PresetDatabase/Zarn_Presets.presetsdb" "database"
holds "$shared/$skin" "my skin"
same "$source_dir/data/Zarn.data/$skin" "$shared/$skin.new"
[ ! -e "$shared/$nksmap.new" ] || fail "a file as an install shipped it was taken for the user's"
says "kept your changed $skin"
grep -q "moved your files" <<<"$out" && fail "a second install moved files again: $out"
# A third install with the skin as shipped: nothing to keep.
cp "$source_dir/data/Zarn.data/$skin" "$shared/$skin"
run_install
grep -q "kept your changed" <<<"$out" && fail "an unchanged skin was reported changed: $out"

# ---- ZARN_HOME re-roots every folder; XDG_DATA_HOME counts without it --------------------------
before="$(cd "$HOME" && find . | sort)"
out="$(ZARN_HOME="$work/zarn home" XDG_DATA_HOME="$work/xdg" bash "$install" --build "$build_dir" 2>&1)" \
  || fail "the install with ZARN_HOME failed: $out"
installed "$work/zarn home/.vst" "$work/zarn home/.vst3" "$work/zarn home/.local/share/k-vz/Zarn"
[ "$(cd "$HOME" && find . | sort)" = "$before" ] || fail "an install with ZARN_HOME touched HOME"
[ ! -e "$work/xdg" ] || fail "an install with ZARN_HOME used XDG_DATA_HOME"
out="$(HOME="$work/home2" XDG_DATA_HOME="$work/xdg" bash "$install" --build "$build_dir" 2>&1)" \
  || fail "the install with XDG_DATA_HOME failed: $out"
installed "$work/home2/.vst" "$work/home2/.vst3" "$work/xdg/k-vz/Zarn"

# ---- folders of the user's choice (with a space in the name) -----------------------------------
run_install --vst2-dir "$work/my vst" --vst3-dir "$work/my vst3" --data-dir "$work/my data"
installed "$work/my vst" "$work/my vst3" "$work/my data"

# ---- refusals ------------------------------------------------------------------------------------
out="$(bash "$install" --build "$work/no-build" --vst2-dir "$work/none2" --vst3-dir "$work/none3" \
  --data-dir "$work/none-data" 2>&1)"
code=$?
[ "$code" -eq 1 ] || fail "a missing build gave exit code $code"
says "no complete build in '$work/no-build'"
[ ! -e "$work/none2" ] && [ ! -e "$work/none3" ] && [ ! -e "$work/none-data" ] \
  || fail "a refused install made folders"
bash "$install" --vst3-dir >/dev/null 2>&1
[ $? -eq 2 ] || fail "an option without its folder was not refused"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "install.sh: all checks passed"
