#!/usr/bin/env bash
# Times the picture readers and writers beside Pillow on the same files and prints, per case,
# both medians and the ratio ours / Pillow.
# usage: bench/run-imaging.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is configured here as a Release build with -DVISAGIST_BENCH=ON
# (default: build/bench). The inputs are made once in $CODEC_BENCH_INPUTS
# (default: $TMPDIR/visagist-codec-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
rounds=${2:-3}
inputs=${CODEC_BENCH_INPUTS:-${TMPDIR:-/tmp}/visagist-codec-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISAGIST_BENCH=ON \
      -DVISAGIST_TESTS=OFF -DVISAGIST_UI=OFF >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" --target bench_codecs >"$build.build.log" 2>&1 ||
    { cat "$build.build.log" >&2; exit 1; }

# Debian's interpreter has python3-pil; another python3 earlier on PATH may not.
/usr/bin/python3 bench/codecs_peer.py --bench "$build/bench/bench_codecs" --inputs "$inputs" \
    --rounds "$rounds"
