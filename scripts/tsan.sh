#!/usr/bin/env bash
# Builds build-tsan with ThreadSanitizer and runs under it the framework tests (the voice
# circuit's workers, shared tables built once, envelope messages from other threads) and the
# plug-in test hosts' threaded cases (instances made at once on several threads, ended while the
# timer ticks, parameters and states changed on a second thread while the audio thread renders):
# scripts/tsan.sh [test_framework arguments, e.g. --run_test='VoiceCircuit*']
# It fails when a run fails or the sanitizer reports anything.
# Warnings are held at zero by the release build; instrumentation makes gcc warn falsely inside
# library headers, so they do not stop this build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-tsan"
jobs="$(nproc 2>/dev/null || echo 2)"
# One build at a time in the folder: others may build there too.
lock=()
if command -v flock >/dev/null 2>&1; then
  lock=(flock "$root/build-tsan.lock")
fi
"${lock[@]}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARN_TSAN=ON -DZARN_WERROR=OFF >/dev/null
# The test hosts load the plug-in library (built instrumented too) from the build, the VST3 one
# from the bundle.
"${lock[@]}" ninja -C "$build" -j "$jobs" test_framework Zarn zarn_vst3_bundle test_vst2 test_vst3
# A fresh address-space layout that the sanitizer cannot map makes it stop at start; running
# without layout randomisation avoids that on kernels with many random mmap bits.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
status=0
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "${runner[@]}" "$build/tests/test_framework" \
  --log_level=warning --report_level=short "$@" || status=1
# The plug-in hosts run on after a report, so that one run lists every race; a report still
# makes the run fail (the sanitizer's exit code).
for host in vst2 vst3; do
  suite="Vst${host#vst}Threads"
  echo "== test_$host --run_test=$suite"
  TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "${runner[@]}" "$build/tests/test_$host" \
    --run_test="$suite" --log_level=warning --report_level=short || status=1
done
exit "$status"
