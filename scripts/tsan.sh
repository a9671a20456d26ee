#!/usr/bin/env bash
# Builds build-tsan with ThreadSanitizer and runs under it the framework tests (the voice
# circuit's workers, shared tables built once, envelope messages from other threads), the
# plug-in test hosts' threaded cases (instances made at once on several threads, also while the
# timer ticks for others, ended while the timer ticks, parameters, programs and states changed on
# a second thread while the audio thread renders, voices on the workers sharing an LFO and an
# envelope: the cases of tests/support/HostThreadCases.cpp, run for each format by its suite
# Vst2Threads or Vst3Threads, and the VST3 controller's own) and, under a virtual X server, the
# editor open in the embedding host of both formats while an audio, a parameter and the UI thread
# all work at once (zarn-editor-host --busy):
# scripts/tsan.sh [test_framework arguments, e.g. --run_test='VoiceCircuit*']
# ZARN_JOBS caps the build's parallel jobs; ZARN_TSAN_SKIP_FRAMEWORK=1 leaves the framework tests
# out (they take the longest to build and run). The plug-in hosts run with the timer ticking every
# millisecond (ZARN_TIMER_MS=1), so that it ticks while instances are still being made.
# It fails when a run fails or the sanitizer reports anything.
# Warnings are held at zero by the release build; instrumentation makes gcc warn falsely inside
# library headers, so they do not stop this build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-tsan"
# ZARN_JOBS caps the parallel compile jobs, as in scripts/build.sh; ccache entries are shared the
# same way.
jobs="${ZARN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# One build at a time in the folder: others may build there too.
lock=()
if command -v flock >/dev/null 2>&1; then
  lock=(flock "$root/build-tsan.lock")
fi
"${lock[@]}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARN_TSAN=ON -DZARN_WERROR=OFF >/dev/null
# The test hosts load the plug-in library (built instrumented too) from the build, the VST3 one
# from the bundle.
framework=(test_framework)
if [ "${ZARN_TSAN_SKIP_FRAMEWORK:-0}" = 1 ]; then
  framework=()
fi
"${lock[@]}" ninja -C "$build" -j "$jobs" "${framework[@]}" Zarn zarn_vst3_bundle test_vst2 test_vst3 \
  zarn-editor-host
# A fresh address-space layout that the sanitizer cannot map makes it stop at start; running
# without layout randomisation avoids that on kernels with many random mmap bits.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
status=0
if [ "${#framework[@]}" -gt 0 ]; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "${runner[@]}" "$build/tests/test_framework" \
    --log_level=warning --report_level=short "$@" || status=1
fi
# The plug-in hosts run on after a report, so that one run lists every race; a report still
# makes the run fail (the sanitizer's exit code).
for host in vst2 vst3; do
  suite="Vst${host#vst}Threads"
  echo "== test_$host --run_test=$suite"
  ZARN_TIMER_MS=1 TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "${runner[@]}" "$build/tests/test_$host" \
    --run_test="$suite" --log_level=warning --report_level=short || status=1
done
# The editor open in the embedding host, both formats (skipped without xvfb-run).
if command -v xvfb-run >/dev/null 2>&1; then
  for format in vst3 vst2; do
    if [ "$format" = vst3 ]; then
      plugin=(--vst3 "$build/Zarn.vst3" --expect-skin
        "$build/Zarn.vst3/Contents/Resources/Zarn.data/Data/Scripts/Zarn.txt")
    else
      plugin=(--vst2 "$build/Zarn.so" --expect-skin "$build/Zarn.data/Data/Scripts/Zarn.txt")
    fi
    echo "== zarn-editor-host --$format --busy"
    TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
      xvfb-run -a -s "-screen 0 2560x1600x24" "${runner[@]}" "$build/tools/zarn-editor-host" \
      "${plugin[@]}" --seconds 1 --check --busy 4 || status=1
  done
else
  echo "xvfb-run is missing: the editor's busy runs are skipped"
fi
exit "$status"
