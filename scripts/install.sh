#!/usr/bin/env bash
# Installs the built plug-ins for the user's hosts, with one data folder both formats share:
#   the data folder   $XDG_DATA_HOME/k-vz/Zarn (else ~/.local/share/k-vz/Zarn): the skin, font,
#                     pictures, tags and NKS map that ship, and the user's presets, preset database,
#                     preferences and MIDI assignments
#   Zarn.so           into ~/.vst/ (VST2), with a link Zarn.data beside it to the data folder
#   Zarn.vst3         into ~/.vst3/ (VST3), with a link Contents/Resources/Zarn.data to it
# ZARN_HOME, when set, stands for the home folder (as it does for the instrument): everything then
# goes below it, and XDG_DATA_HOME is not looked at.
# Usage: scripts/install.sh [--build DIR] [--vst2-dir DIR] [--vst3-dir DIR] [--data-dir DIR]
#
# A reinstall never loses a user's change. The data folder keeps a manifest of the shipped
# files' checksums (.shipped.sha256): a shipped file whose content is not one that an install
# shipped (the user changed it: the skin written back by "save changes", the tags file) is kept,
# and the new version goes beside it as NAME.new. The user's files in the data folders of an
# earlier install (one per format, inside ~/.vst and the bundle) are moved into the shared one;
# where two differ under one name both are kept, the second renamed "NAME (2).EXT".
# Each plug-in is copied under a temporary name inside its target folder and then renamed into
# place, so a failed copy leaves the old install as it was; the old per-format data folders are
# removed only after everything of the user's is in the shared one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
home="${ZARN_HOME:-${HOME:?HOME is not set}}"
vst2="$home/.vst"
vst3="$home/.vst3"
if [ -n "${ZARN_HOME:-}" ]; then
  datahome="$ZARN_HOME/.local/share"
elif [ -n "${XDG_DATA_HOME:-}" ] && [ "${XDG_DATA_HOME#/}" != "$XDG_DATA_HOME" ]; then
  datahome="$XDG_DATA_HOME"
else
  datahome="$HOME/.local/share"
fi
shared="$datahome/k-vz/Zarn"

say() { echo "install.sh: $*" >&2; }
usage() { echo "usage: scripts/install.sh [--build DIR] [--vst2-dir DIR] [--vst3-dir DIR] [--data-dir DIR]"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --build|--vst2-dir|--vst3-dir|--data-dir)
      if [ $# -lt 2 ] || [ -z "$2" ]; then say "$1 needs a folder"; usage >&2; exit 2; fi
      case "$1" in
        --build) build="$2" ;; --vst2-dir) vst2="$2" ;; --vst3-dir) vst3="$2" ;;
        --data-dir) shared="$2" ;;
      esac
      shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) say "unknown option '$1'"; usage >&2; exit 2 ;;
  esac
done
# The links hold absolute paths: a relative folder would name another place from the library.
case "$shared" in /*) ;; *) shared="$PWD/$shared" ;; esac

# The shipped files come from the source tree: the build's copies also hold what tests and runs
# from the build folder wrote there (settings, caches), which must not reach the user's folder.
data="$root/data/Zarn.data"
[ -d "$data" ] || { say "the data folder '$data' is missing"; exit 1; }
missing=()
[ -f "$build/Zarn.so" ] || missing+=("Zarn.so")
[ -f "$build/Zarn.vst3/Contents/x86_64-linux/Zarn.so" ] || missing+=("Zarn.vst3")
# The editor's font and pictures are not in the source tree: the build copies the font from the
# system and draws the pictures (zarn-image-gen).
font="$build/Zarn.data/Data/Fonts/DejaVuSans.ttf"
[ -f "$font" ] || missing+=("Zarn.data/Data/Fonts/DejaVuSans.ttf")
images="$build/Zarn.data/Data/Images"
[ -d "$images" ] || missing+=("Zarn.data/Data/Images")
if [ ${#missing[@]} -gt 0 ]; then
  say "no complete build in '$build' (missing: ${missing[*]}); build it first: bash scripts/build.sh build"
  exit 1
fi

# ---- what ships --------------------------------------------------------------------------------
declare -A ship=()      # relative path -> the file that ships there
declare -A known=()     # "checksum relative-path" -> 1 for every version an install shipped
declare -A shipsum=()   # relative path -> the checksum of what ships there now
while IFS= read -r -d '' rel; do ship["${rel#./}"]="$data/${rel#./}"; done \
  < <(cd "$data" && find . -type f -print0)
ship["Data/Fonts/DejaVuSans.ttf"]="$font"
while IFS= read -r -d '' rel; do ship["Data/Images/${rel#./}"]="$images/${rel#./}"; done \
  < <(cd "$images" && find . -type f -print0)
sum() { sha256sum -- "$1" | cut -d' ' -f1; }
manifest="$shared/.shipped.sha256"
if [ -f "$manifest" ]; then
  while read -r checksum rel; do
    [ -n "$rel" ] && known["$checksum $rel"]=1
  done < "$manifest"
fi
# Earlier installs kept no manifest: every version of the shipped files that the repository's
# history holds counts as shipped too (a copy of one is nothing of the user's).
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  while read -r blob path; do
    rel="${path#data/Zarn.data/}"
    checksum="$(git -C "$root" cat-file blob "$blob" 2>/dev/null | sha256sum | cut -d' ' -f1)" || continue
    known["$checksum $rel"]=1
  done < <(git -C "$root" log --format= --raw --no-abbrev -- data/Zarn.data 2>/dev/null \
             | awk '$1 ~ /^:/ && $4 !~ /^0+$/ { split($0, t, "\t"); print $4, t[2] }')
fi
# The checksums of what ships now, in one run (sha256sum answers in the order of its arguments).
rels=("${!ship[@]}")
sources=()
for rel in "${rels[@]}"; do sources+=("${ship[$rel]}"); done
k=0
while read -r checksum _; do
  known["$checksum ${rels[$k]}"]=1
  shipsum["${rels[$k]}"]="$checksum"
  k=$((k + 1))
done < <(sha256sum -- "${sources[@]}")
[ "$k" -eq "${#rels[@]}" ] || { say "cannot read the files that ship"; exit 1; }
is_shipped_version() { [ -n "${ship[$2]:-}" ] && [ -n "${known["$(sum "$1") $2"]:-}" ]; }

# copy_in SOURCE DEST: a copy under a temporary name beside DEST, renamed over it.
copy_in() {
  local dir="${2%/*}" tmp
  [ -d "$dir" ] || mkdir -p -- "$dir"
  tmp="$dir/.install-$$.${2##*/}"
  if cp -P -p -- "$1" "$tmp" && mv -f -T -- "$tmp" "$2"; then return 0; fi
  rm -f -- "$tmp"
  return 1
}

# free_name PATH: PATH, or "NAME (n).EXT" with the first n from 2 on that is free.
free_name() {
  local path="$1" dir base stem ext n=2
  [ -e "$path" ] || [ -L "$path" ] || { echo "$path"; return; }
  dir="$(dirname -- "$path")"; base="$(basename -- "$path")"
  if [[ "$base" == ?*.* ]]; then stem="${base%.*}"; ext=".${base##*.}"; else stem="$base"; ext=""; fi
  while [ -e "$dir/$stem ($n)$ext" ] || [ -L "$dir/$stem ($n)$ext" ]; do n=$((n + 1)); done
  echo "$dir/$stem ($n)$ext"
}

echo "Installing the Zarn plug-ins from $build:"
mkdir -p -- "$shared" || { say "cannot make the data folder '$shared'"; exit 1; }
if [ ! -w "$shared" ]; then say "the data folder '$shared' cannot be written"; exit 1; fi

# ---- the user's files from an earlier install's per-format data folders ------------------------
old_folders=()
[ -d "$vst2/Zarn.data" ] && [ ! -L "$vst2/Zarn.data" ] && old_folders+=("$vst2/Zarn.data")
old3="$vst3/Zarn.vst3/Contents/Resources/Zarn.data"
[ -d "$old3" ] && [ ! -L "$old3" ] && [ ! -L "$vst3/Zarn.vst3" ] && old_folders+=("$old3")
for old in "${old_folders[@]}"; do
  moved=0
  while IFS= read -r -d '' rel; do
    rel="${rel#./}"
    src="$old/$rel"
    # A copy of something an install shipped is nothing of the user's.
    if [ -f "$src" ] && [ ! -L "$src" ] && is_shipped_version "$src" "$rel"; then continue; fi
    dest="$shared/$rel"
    if { [ -e "$dest" ] || [ -L "$dest" ]; } && cmp -s -- "$src" "$dest"; then continue; fi
    # The user's change of a shipped file takes the place of a shipped copy (the new version
    # then goes beside it, below); anything else that collides keeps both.
    if [ -f "$dest" ] && [ ! -L "$dest" ] && is_shipped_version "$dest" "$rel"; then
      target="$dest"
    else
      target="$(free_name "$dest")"
    fi
    if ! copy_in "$src" "$target"; then
      say "moving your file '$src' into '$shared' failed; the earlier install is unchanged"
      exit 1
    fi
    [ $moved -eq 0 ] && echo "  moved your files from $old into $shared:"
    moved=$((moved + 1))
    if [ "$target" = "$dest" ]; then echo "    $rel"; else echo "    $rel -> ${target#"$shared/"} (another $rel was there)"; fi
  done < <(cd "$old" && find . \( -type f -o -type l \) -print0 | sort -z)
done

# ---- the shipped files -------------------------------------------------------------------------
# The checksums of the files already there, in one run.
declare -A heresum=()
present=()
for rel in "${rels[@]}"; do
  [ -f "$shared/$rel" ] && [ ! -L "$shared/$rel" ] && present+=("$rel")
done
if [ ${#present[@]} -gt 0 ]; then
  k=0
  while read -r checksum _; do
    heresum["${present[$k]}"]="$checksum"
    k=$((k + 1))
  done < <(cd "$shared" && sha256sum -- "${present[@]}")
fi
while IFS= read -r rel; do
  src="${ship[$rel]}"
  dest="$shared/$rel"
  here="${heresum[$rel]:-}"
  if [ ! -e "$dest" ] && [ ! -L "$dest" ]; then
    copy_in "$src" "$dest" || { say "writing '$dest' failed"; exit 1; }
  elif [ -n "$here" ] && [ "$here" = "${shipsum[$rel]}" ]; then
    :
  elif [ -n "$here" ] && [ -n "${known["$here $rel"]:-}" ]; then
    copy_in "$src" "$dest" || { say "writing '$dest' failed"; exit 1; }
  else
    copy_in "$src" "$dest.new" || { say "writing '$dest.new' failed"; exit 1; }
    echo "  kept your changed $rel; the new version that ships is beside it: $rel.new"
  fi
done < <(printf '%s\n' "${!ship[@]}" | sort)
# Every version ever shipped stays in the manifest: a later install still knows it for ours.
tmp="$(mktemp "$shared/.shipped.sha256.XXXXXX")"
for key in "${!known[@]}"; do echo "$key"; done | sort > "$tmp"
mv -f -T -- "$tmp" "$manifest"
echo "  data folder: $shared"

# ---- the plug-ins ------------------------------------------------------------------------------
# place SOURCE FOLDER NAME [LINK]: copies SOURCE to FOLDER/NAME, replacing what was there; LINK (a
# path inside NAME) becomes the link to the shared data folder. Only names this script makes are
# removed: the temporary copy and the old item moved aside, both inside FOLDER.
place() {
  local source="$1" folder="$2" name="$3" link="${4:-}"
  mkdir -p "$folder"
  local staging old
  staging="$(mktemp -d "$folder/.$name.new-XXXXXX")"
  if ! cp -R "$source" "$staging/$name" || { [ -n "$link" ] \
      && ! { rm -rf -- "$staging/$name/$link" && ln -s -- "$shared" "$staging/$name/$link"; }; }; then
    rm -rf -- "$staging"
    say "copying $name into '$folder' failed; the earlier install is unchanged"
    return 1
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

# link_data FOLDER: FOLDER/Zarn.data becomes the link to the shared data folder (an earlier
# install's folder there, whose files are in the shared one by now, is removed).
link_data() {
  local folder="$1" tmp old
  mkdir -p "$folder"
  tmp="$(mktemp -d "$folder/.Zarn.data.new-XXXXXX")"
  ln -s -- "$shared" "$tmp/Zarn.data"
  if [ -d "$folder/Zarn.data" ] && [ ! -L "$folder/Zarn.data" ]; then
    old="$(mktemp -d "$folder/.Zarn.data.old-XXXXXX")"
    mv -T -- "$folder/Zarn.data" "$old/Zarn.data"
    mv -T -- "$tmp/Zarn.data" "$folder/Zarn.data"
    rm -rf -- "$old"
  else
    mv -f -T -- "$tmp/Zarn.data" "$folder/Zarn.data"
  fi
  rmdir -- "$tmp"
  echo "  Zarn.data -> $folder/Zarn.data (a link to $shared)"
}

place "$build/Zarn.so" "$vst2" Zarn.so
link_data "$vst2"
place "$build/Zarn.vst3" "$vst3" Zarn.vst3 Contents/Resources/Zarn.data
echo "VST2: $vst2/Zarn.so; VST3: $vst3/Zarn.vst3; both keep presets and settings in $shared"
