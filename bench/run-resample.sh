#!/usr/bin/env bash
# Times CropScale of a 4000 × 3000 picture to the half-body beside Pillow's BOX resize.
# usage: bench/run-resample.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
rounds=${2:-3}
source bench/bench-build.sh
bench_build "$build" bench_resample

# Debian's interpreter has python3-pil; another python3 earlier on PATH may not.
/usr/bin/python3 bench/resample_peer.py --bench "$build/bench/bench_resample" --rounds "$rounds"
