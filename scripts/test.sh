#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the product code and that its includes follow
# the layers (docs/ARCHITECTURE.md), builds, runs every test,
# then builds and runs them again under AddressSanitizer and UndefinedBehaviorSanitizer.
# At the end (also after a failure) it prints the wall time of each phase that ran.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

phase_names=(); phase_secs=(); phase_states=()
job_start=$SECONDS
print_times() {
  local rc=$? i
  echo "== phase times (${jobs} cores, load average $(cut -d' ' -f1-3 /proc/loadavg))"
  for i in "${!phase_names[@]}"; do
    printf '  %-20s %6d s  %s\n' "${phase_names[$i]}" "${phase_secs[$i]}" "${phase_states[$i]}"
  done
  printf '  %-20s %6d s  (%d min %02d s)\n' "total" $((SECONDS - job_start)) \
    $(((SECONDS - job_start) / 60)) $(((SECONDS - job_start) % 60))
  exit "$rc"
}
trap print_times EXIT
# phase NAME COMMAND...: runs one phase and records its time, failed or not.
phase() {
  local name="$1" start=$SECONDS rc=0; shift
  phase_names+=("$name"); phase_secs+=(0); phase_states+=("running")
  local i=$((${#phase_names[@]} - 1))
  "$@" || rc=$?
  phase_secs[$i]=$((SECONDS - start))
  if [ "$rc" -eq 0 ]; then phase_states[$i]="ok"; else phase_states[$i]="FAILED ($rc)"; fi
  return "$rc"
}

phase "setup" bash "$root/scripts/setup.sh"

echo "== formatting and include direction"
phase "format check" bash "$root/scripts/format.sh" --check
phase "include check" bash "$root/scripts/check-includes.sh"

echo "== build and test (release)"
phase "release build" bash "$root/scripts/build.sh" build
phase "release tests" ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== build and test (address and undefined-behaviour sanitizers)"
# Built with clang (the release pass is gcc's): its instrumented build takes about half of gcc's
# time, and a second compiler reads the code. Warnings are held at zero by the release build;
# instrumentation makes compilers warn falsely inside library headers, so they do not stop this
# build. No debug information: the reports name functions, and the build takes half the time.
# Only the tests (and the replays of the fuzz corpora) are built; the long measured sweeps (label
# "sweep"), the picture goldens (label "golden") and the check of every tool's --help (label
# "all-tools", it needs every tool) run in the release pass only. The entries labelled
# "sanitizer" make a fault of each kind on purpose and pass when it is reported.
phase "sanitizer build" bash "$root/scripts/build.sh" build-asan -DZARN_SANITIZE=ON \
  -DZARN_WERROR=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ \
  -- test_base test_framework test_instrument test_sweeps test_tools test_vst2 test_vst3 test_nks \
  test_aax test_presets test_editor zarn-editor-host zarn-selftest fuzz_replay zarn-sanitizer-proof
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase "sanitizer tests" ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE "^(sweep|golden|all-tools)$"
