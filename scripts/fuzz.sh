#!/usr/bin/env bash
# Builds the libFuzzer binaries (clang, AddressSanitizer and UBSan, folder build-fuzz) and runs
# each target for a while on a copy of its corpus:
#   scripts/fuzz.sh [-j JOBS] [MINUTES] [TARGET...]
# MINUTES per target (default 15); TARGETs by name (binary_state, preset_text, ...; default:
# all); JOBS targets at a time (default: the number of cores). The corpus copies and logs stay
# in build-fuzz/fuzz-runs/<target>/. A crash, leak, time-out or out-of-memory input is copied
# into tests/fuzz/corpus/<target>/repro-<kind>-<hash>, so that the corpus replay (CTest
# fuzz/<target>) runs it from then on; the summary lists executions and time per target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
minutes=15
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *)
      if [ ${#targets[@]} -eq 0 ] && [[ "$1" =~ ^[0-9]+([.][0-9]+)?$ ]]; then minutes="$1"
      else targets+=("$1"); fi
      shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^zarn_add_fuzz_target(\([a-z0-9_]*\).*/\1/p' \
    "$root/tests/fuzz/CMakeLists.txt")
fi
seconds="$(awk -v m="$minutes" 'BEGIN { s = int(m * 60); print (s < 1 ? 1 : s) }')"

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZARN_FUZZ=ON -DZARN_WERROR=OFF >/dev/null
ninja -C "$build" -j "$jobs" "${targets[@]/#/fuzz_}"

runs="$build/fuzz-runs"
run_one() {
  local name="$1" work="$runs/$1"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  cp -r "$root/tests/fuzz/corpus/$name/." "$work/corpus/" 2>/dev/null || true
  # Each input must finish in 20 s and 2 GB; stdout (the codec's messages) is closed.
  local began=$(date +%s)
  (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$work/findings/" \
    "$work/corpus" >"$work/log" 2>&1) || true
  echo $(( $(date +%s) - began )) >"$work/seconds"
  local found
  for found in "$work"/findings/*; do
    [ -f "$found" ] || continue
    local base kind hash
    base="$(basename "$found")"
    kind="${base%%-*}"
    hash="$(sha1sum "$found" | cut -c1-12)"
    cp "$found" "$root/tests/fuzz/corpus/$name/repro-$kind-$hash"
  done
}
export -f run_one
export root build runs seconds

start=$(date +%s)
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}

echo
printf '%-16s %14s %10s %8s  %s\n' target executions seconds inputs findings
status=0
for name in "${targets[@]}"; do
  log="$runs/$name/log"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -1)"
  # After a finding the fuzzer stops without its final statistics: its last status line.
  [ -n "$execs" ] || execs="$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" 2>/dev/null | tail -1)"
  time="$(cat "$runs/$name/seconds" 2>/dev/null || true)"
  inputs="$(find "$runs/$name/corpus" -type f 2>/dev/null | wc -l)"
  findings="$(find "$runs/$name/findings" -type f 2>/dev/null | wc -l)"
  if [ "$findings" -gt 0 ]; then
    status=1
    list="$(cd "$runs/$name/findings" && ls | tr '\n' ' ')"
  else
    list="-"
  fi
  printf '%-16s %14s %10s %8s  %s\n' "$name" "${execs:-?}" "${time:-?}" "$inputs" "$list"
done
echo "total wall time: $(( $(date +%s) - start )) s; logs in $runs/<target>/log"
exit $status
