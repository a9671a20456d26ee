#!/usr/bin/env bash
# Installs the built plug-ins for the user's hosts:
#   Zarn.so and Zarn.data   into ~/.vst/   (VST2)
#   Zarn.vst3               into ~/.vst3/  (VST3)
# Usage: scripts/install.sh [--build DIR] [--vst2-dir DIR] [--vst3-dir DIR]
# An earlier install is replaced: each item is copied under a temporary name inside its target
# folder and then renamed into place, so a failed copy leaves the old install as it was and no
# stale library of an older bundle survives. The instrument keeps the user's presets and settings
# in its data folder: files there that the build does not ship are carried over into the new one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
vst2="${HOME:?HOME is not set}/.vst"
vst3="$HOME/.vst3"

say() { echo "install.sh: $*" >&2; }
usage() { echo "usage: scripts/install.sh [--build DIR] [--vst2-dir DIR] [--vst3-dir DIR]"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --build|--vst2-dir|--vst3-dir)
      if [ $# -lt 2 ] || [ -z "$2" ]; then say "$1 needs a folder"; usage >&2; exit 2; fi
      case "$1" in --build) build="$2" ;; --vst2-dir) vst2="$2" ;; --vst3-dir) vst3="$2" ;; esac
      shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) say "unknown option '$1'"; usage >&2; exit 2 ;;
  esac
done

# The data folder comes from the source tree: the build's copies also hold what tests and runs
# from the build folder wrote there (settings, caches), which must not overwrite the user's.
data="$root/data/Zarn.data"
[ -d "$data" ] || { say "the data folder '$data' is missing"; exit 1; }
missing=()
[ -f "$build/Zarn.so" ] || missing+=("Zarn.so")
[ -f "$build/Zarn.vst3/Contents/x86_64-linux/Zarn.so" ] || missing+=("Zarn.vst3")
# The editor's font is not in the source tree: the build copies it from the system.
font="$build/Zarn.data/Data/Fonts/DejaVuSans.ttf"
[ -f "$font" ] || missing+=("Zarn.data/Data/Fonts/DejaVuSans.ttf")
if [ ${#missing[@]} -gt 0 ]; then
  say "no complete build in '$build' (missing: ${missing[*]}); build it first: bash scripts/build.sh build"
  exit 1
fi

# carry_user_files OLD NEW: copies every file (or link) below OLD that NEW lacks to the same
# place below NEW. Files the build ships are never overwritten.
carry_user_files() {
  local old="$1" new="$2" rel
  while IFS= read -r -d '' rel; do
    if [ -e "$new/$rel" ] || [ -L "$new/$rel" ]; then continue; fi
    mkdir -p -- "$new/$(dirname -- "$rel")" && cp -P -p -- "$old/$rel" "$new/$rel" || return 1
  done < <(cd "$old" && find . \( -type f -o -type l \) -print0)
}

# place SOURCE FOLDER NAME [DATA]: copies SOURCE to FOLDER/NAME, replacing what was there; DATA
# (a path inside NAME) names its data folder, which gets the source tree's data folder and the
# user's files carried over. Only names this script makes are removed: the temporary copy and the
# old item moved aside, both inside FOLDER.
place() {
  local source="$1" folder="$2" name="$3" data="${4:-}"
  mkdir -p "$folder"
  local staging old
  staging="$(mktemp -d "$folder/.$name.new-XXXXXX")"
  if ! cp -R "$source" "$staging/$name" || { [ -n "$data" ] && [ "$data" != . ] \
      && ! { rm -rf -- "$staging/$name/$data" && cp -R "$root/data/Zarn.data" "$staging/$name/$data"; }; } \
      || { [ -n "$data" ] && ! { mkdir -p "$staging/$name/$data/Data/Fonts" \
           && cp -- "$font" "$staging/$name/$data/Data/Fonts/"; }; }; then
    rm -rf -- "$staging"
    say "copying $name into '$folder' failed; the earlier install is unchanged"
    return 1
  fi
  if [ -n "$data" ] && [ -d "$folder/$name/$data" ] && [ ! -L "$folder/$name" ]; then
    if ! carry_user_files "$folder/$name/$data" "$staging/$name/$data"; then
      rm -rf -- "$staging"
      say "carrying your files over from '$folder/$name/$data' failed; the earlier install is unchanged"
      return 1
    fi
  fi
  if [ -d "$folder/$name" ] && [ ! -L "$folder/$name" ]; then
    # A folder cannot be renamed over another: the old one steps aside first.
    old="$(mktemp -d "$folder/.$name.old-XXXXXX")"
    mv -T -- "$folder/$name" "$old/$name"
    mv -T -- "$staging/$name" "$folder/$name"
    rm -rf -- "$old"
  else
    mv -T -- "$staging/$name" "$folder/$name"
  fi
  rmdir -- "$staging"
  echo "  $name -> $folder/$name"
}

echo "Installing the Zarn plug-ins from $build:"
place "$build/Zarn.so" "$vst2" Zarn.so
place "$data" "$vst2" Zarn.data .
place "$build/Zarn.vst3" "$vst3" Zarn.vst3 Contents/Resources/Zarn.data
echo "VST2: $vst2/Zarn.so (with Zarn.data beside it); VST3: $vst3/Zarn.vst3"
