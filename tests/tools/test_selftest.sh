#!/usr/bin/env bash
# zarn-selftest keeps every run inside its scratch folder: run from a folder of its own with a
# HOME of its own, the platform file-system cases leave both unchanged and the scratch folder is
# gone afterwards; with --keep the scratch folder holds the tree the cases built, and the NKS file
# case removes its file; the listing is the committed list of cases, in registration order; a
# library that cannot be loaded fails with a message.
set -euo pipefail
tool="$1"
expected_cases="$(dirname "$0")/selftest_cases.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/home" "$work/tmp"
echo "left alone" > "$work/start/marker.txt"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
snapshot() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
run() { (cd "$work/start" && HOME="$work/home" TMPDIR="$work/tmp" "$tool" "$@" 2>&1); }

start_before="$(snapshot "$work/start")"
home_before="$(snapshot "$work/home")"
out="$(run --run_test='KT_PlatformFilesystem_*')" || { echo "$out"; fail "the platform file-system cases failed"; }
grep -q 'has passed with' <<<"$out" || { echo "$out"; fail "no passing summary"; }
[ "$(snapshot "$work/start")" = "$start_before" ] || fail "the starting folder changed"
[ "$(snapshot "$work/home")" = "$home_before" ] || fail "HOME changed"
[ -z "$(ls -A "$work/tmp")" ] || fail "the scratch folder was left behind: $(ls -A "$work/tmp")"

out="$(run --keep --run_test='KT_PlatformFilesystem_*')" || { echo "$out"; fail "the run with --keep failed"; }
scratch="$(sed -n 's/^zarn-selftest: scratch folder //p' <<<"$out")"
root="$scratch/tmp/test_platform_filesystem_Zarn.data"
[ -d "$root" ] || { echo "$out"; fail "--keep did not keep $root"; }
[ "$(cd "$root" && ls -A | sort | tr '\n' ' ')" = "newtestfile.txt subfolder testfile.txt " ] \
  || fail "unexpected tree: $(ls -A "$root")"
[ "$(cat "$root/testfile.txt"; echo x)" = "$(printf 'some test content\nsecond line\nx')" ] \
  || fail "testfile.txt holds the wrong text"
[ -f "$root/subfolder/subtestfile.txt" ] || fail "subfolder/subtestfile.txt is missing"
[ -f "$root/newtestfile.txt" ] && [ ! -s "$root/newtestfile.txt" ] || fail "newtestfile.txt is not an empty file"
rm -rf "$scratch"

out="$(run --keep --run_test=NKS_File_readWrite)" || { echo "$out"; fail "the NKS file case failed"; }
scratch="$(sed -n 's/^zarn-selftest: scratch folder //p' <<<"$out")"
[ -d "$scratch" ] || { echo "$out"; fail "--keep did not keep the scratch folder"; }
[ -z "$(find "$scratch" -type f)" ] || fail "the NKS file case left files: $(find "$scratch" -type f)"
rm -rf "$scratch"
[ -z "$(ls -A "$work/tmp")" ] || fail "the NKS file case left files behind: $(ls -A "$work/tmp")"

out="$(run --list_content)" || { echo "$out"; fail "--list_content failed"; }
cases="$(grep '\*$' <<<"$out")"
diff <(sed 's/\*$//' <<<"$cases") "$expected_cases" >&2 \
  || fail "the listing differs from $expected_cases (above: < listed, > expected)"
[ "$(head -n 1 <<<"$cases")" = "KT_FilePath_construction*" ] || fail "the listing does not start with KT_FilePath_construction"
[ "$(tail -n 1 <<<"$cases")" = "TST_copysignf*" ] || fail "the listing does not end with TST_copysignf"
# fft comes right before the math main's cases, the last file to register.
[ "$(grep -A 1 -x 'fft\*' <<<"$cases" | tail -n 1)" = "sse_enabled*" ] \
  || fail "the math main's cases do not follow fft"
! grep -q 'Running' <<<"$out" || fail "--list_content ran cases"

if out="$(run --library "$work/missing.so")"; then
  fail "a missing library did not fail"
fi
grep -q 'cannot load' <<<"$out" || { echo "$out"; fail "no message for a missing library"; }
[ -z "$(ls -A "$work/tmp")" ] || fail "a failed load left its scratch folder behind"
[ "$(snapshot "$work/home")" = "$home_before" ] || fail "HOME changed"
echo "zarn-selftest kept to its scratch folder"
