#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the product code, builds, runs every test,
# then builds and runs them again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
bash "$root/scripts/setup.sh"

echo "== formatting"
bash "$root/scripts/format.sh" --check

echo "== build and test (release)"
bash "$root/scripts/build.sh" build
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== build and test (address and undefined-behaviour sanitizers)"
# Warnings are held at zero by the release build; sanitizer instrumentation makes gcc warn
# falsely inside library headers, so they do not stop this build. No debug information: the
# reports name functions, and the build takes half the time. Only the tests (and the replays of
# the fuzz corpora) are built; the long measured sweeps (label "sweep") run in the release pass
# only.
bash "$root/scripts/build.sh" build-asan -DZARN_SANITIZE=ON -DZARN_WERROR=OFF -DCMAKE_BUILD_TYPE=Release \
  -- test_base test_framework test_instrument test_tools test_vst2 test_vst3 test_nks zarn-selftest fuzz_replay
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE sweep
