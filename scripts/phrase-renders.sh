#!/bin/bash
# The twelve phrase renders: the init patch playing zarn-render's built-in phrase at qualities 0 to
# 3 and at 44.1, 48 and 96 kHz, written as WAV files into a folder; or two such folders compared
# sample by sample (identical, or the largest difference relative to the peak).
#   scripts/phrase-renders.sh render OUTDIR [BUILD]   (BUILD: a build folder, default build)
#   scripts/phrase-renders.sh compare DIR_A DIR_B
set -euo pipefail
case "${1:-}" in
render)
  out=$2
  build=${3:-build}
  mkdir -p "$out"
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  for rate in 44100 48000 96000; do
    for q in 0 1 2 3; do
      ZARN_HOME=$home "$build/tools/zarn-render" --out "$out/phrase-q$q-$rate.wav" \
        --rate "$rate" --quality "$q" >/dev/null
    done
  done
  ;;
compare)
  python3 - "$2" "$3" <<'PY'
import array, os, sys
def samples(path):
    data = open(path, 'rb').read()
    pos = 12
    while pos < len(data):
        tag, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], 'little')
        if tag == b'data':
            a = array.array('f'); a.frombytes(data[pos + 8:pos + 8 + size]); return a
        pos += 8 + size + (size & 1)
    raise SystemExit(path + ': no data chunk')
bad = 0
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith('.wav'):
        continue
    a, b = samples(os.path.join(sys.argv[1], name)), samples(os.path.join(sys.argv[2], name))
    if len(a) != len(b):
        print(f'{name}: lengths differ ({len(a)} against {len(b)})'); bad += 1; continue
    peak = max(max(abs(x) for x in a), 1e-30)
    diff = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    print(f'{name}: ' + ('identical' if a == b else f'largest difference {diff / peak:.3g} of the peak'))
    bad += a != b
sys.exit(1 if bad else 0)
PY
  ;;
*)
  sed -n 2,6p "$0"; exit 2 ;;
esac
