#!/usr/bin/env bash
# Times the maker's normal view and the generation of the four images beside Pillow on the same
# layers, 4000 × 3000 and 8000 × 6000, and prints the ratios ours / Pillow, the cost of dragging a
# frame and the peak memory of a maker session; then the normal view at three sizes, per pixel,
# and the peak memory of a photo opened alone.
# usage: bench/run-maker.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
rounds=${2:-3}

source bench/bench-build.sh
bench_build "$build" bench_maker

# Debian's interpreter has python3-pil; another python3 earlier on PATH may not.
for size in 4000x3000 8000x6000; do
    /usr/bin/python3 bench/maker_peer.py --bench "$build/bench/bench_maker" --rounds "$rounds" \
        --size "$size"
done
"$build/bench/bench_maker" --scaling --runs 5
for size in 4000x3000 8000x6000; do
    "$build/bench/bench_maker" --memory-photo --size "$size" | grep '^memory'
done
