#!/usr/bin/env bash
# Builds build-tsan with ThreadSanitizer and runs the framework tests under it (the voice
# circuit's workers, shared tables built once, envelope messages from other threads):
# scripts/tsan.sh [test_framework arguments, e.g. --run_test='VoiceCircuit*']
# Warnings are held at zero by the release build; instrumentation makes gcc warn falsely inside
# library headers, so they do not stop this build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARN_TSAN=ON -DZARN_WERROR=OFF >/dev/null
ninja -C "$root/build-tsan" -j "$jobs" test_framework
# A fresh address-space layout that the sanitizer cannot map makes it stop at start; running
# without layout randomisation avoids that on kernels with many random mmap bits.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "${runner[@]}" "$root/build-tsan/tests/test_framework" \
  --log_level=warning --report_level=short "$@"
