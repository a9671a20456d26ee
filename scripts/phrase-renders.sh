#!/bin/bash
# The twelve phrase renders: the init patch playing zarn-render's built-in phrase at qualities 0 to
# 3 and at 44.1, 48 and 96 kHz, written as WAV files into a folder; or two such folders compared
# sample by sample (identical, or the largest difference relative to the peak), or by their
# 1/3-octave band levels (renders that may differ within a solver's tolerance must agree within
# 0.2 dB in every band within 60 dB of the loudest; needs python3-numpy).
#   scripts/phrase-renders.sh render OUTDIR [BUILD]   (BUILD: a build folder, default build)
#   scripts/phrase-renders.sh compare DIR_A DIR_B
#   scripts/phrase-renders.sh bands DIR_A DIR_B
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
bands)
  /usr/bin/python3 - "$2" "$3" <<'PY'
import os, sys
try:
    import numpy as np
except ImportError:
    raise SystemExit('bands needs numpy: apt-get install python3-numpy')
def read(path):
    data = open(path, 'rb').read()
    pos, channels, rate = 12, 1, 48000
    while pos < len(data):
        tag, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], 'little')
        if tag == b'fmt ':
            channels = int.from_bytes(data[pos + 10:pos + 12], 'little')
            rate = int.from_bytes(data[pos + 12:pos + 16], 'little')
        if tag == b'data':
            a = np.frombuffer(data[pos + 8:pos + 8 + size], dtype='<f4').astype(np.float64)
            return a.reshape(-1, channels), rate
        pos += 8 + size + (size & 1)
    raise SystemExit(path + ': no data chunk')
def bands(path):
    x, rate = read(path)
    n = 8192
    window = np.hanning(n)
    power = np.zeros(n // 2 + 1)
    for c in range(x.shape[1]):
        for start in range(0, max(len(x) - n, 0) + 1, n // 2):
            frame = x[start:start + n, c]
            if len(frame) < n:
                frame = np.pad(frame, (0, n - len(frame)))
            power += np.abs(np.fft.rfft(frame * window)) ** 2
    freqs = np.fft.rfftfreq(n, 1.0 / rate)
    levels = []
    for k in range(-17, 14):  # centres 20 Hz .. 20 kHz around 1 kHz
        centre = 1000.0 * 2.0 ** (k / 3.0)
        lo, hi = centre * 2 ** (-1 / 6), centre * 2 ** (1 / 6)
        if hi > rate / 2:
            break
        sel = (freqs >= lo) & (freqs < hi)
        levels.append((centre, 10 * np.log10(power[sel].sum() + 1e-300)))
    return levels
bad = 0
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith('.wav'):
        continue
    a, b = bands(os.path.join(sys.argv[1], name)), bands(os.path.join(sys.argv[2], name))
    loudest = max(level for _, level in a)
    worst = max(((abs(la - lb), c) for (c, la), (_, lb) in zip(a, b) if la > loudest - 60),
                default=(0.0, 0.0))
    ok = worst[0] <= 0.2
    print(f'{name}: largest band difference {worst[0]:.4f} dB (at {worst[1]:.0f} Hz)'
          + ('' if ok else ' -- over 0.2 dB'))
    bad += not ok
sys.exit(1 if bad else 0)
PY
  ;;
*)
  sed -n 2,9p "$0"; exit 2 ;;
esac
