#!/usr/bin/env bash
# Batch import of 2000 entries × 4 PNG files (exported at texture size from the demo game) into a
# copy of the demo container, beside a Pillow script writing the same pixels at the same offsets.
# usage: bench/run-import.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench).
# The demo game and its pictures are made once in $IMPORT_BENCH_INPUTS (default:
# $TMPDIR/visagist-import-bench); the copies written lie in BENCH_SCRATCH (default: the build
# folder), on the disk measured.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
runs=${2:-3}

source bench/bench-build.sh
bench_build "$build" bench_import visagist-cli visagist-sample-game
bench_import_inputs "$build"

scratch=$(mktemp -d "${BENCH_SCRATCH:-$build}/import-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/bench/bench_import" --cli "$build/bin/visagist-cli" --game "$inputs/game" \
    --faces "$inputs/faces" --peer bench/import_peer.py --scratch "$scratch" --runs "$runs"
