#!/usr/bin/env bash
# Times the picture readers and writers beside Pillow on the same files and prints, per case,
# both medians and the ratio ours / Pillow.
# usage: bench/run-imaging.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench). The inputs are made once in $CODEC_BENCH_INPUTS
# (default: $TMPDIR/visagist-codec-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
rounds=${2:-3}
inputs=${CODEC_BENCH_INPUTS:-${TMPDIR:-/tmp}/visagist-codec-bench}

source bench/bench-build.sh
bench_build "$build" bench_codecs

# Debian's interpreter has python3-pil; another python3 earlier on PATH may not.
/usr/bin/python3 bench/codecs_peer.py --bench "$build/bench/bench_codecs" --inputs "$inputs" \
    --rounds "$rounds"
