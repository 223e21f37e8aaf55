#!/usr/bin/env bash
# `visagist-cli export` of a generated 2000-entry demo game (all four types, visible size) beside
# a Pillow script that reads the same textures from the container, as PNG and as BMP.
# usage: bench/run-export.sh [BUILD_DIR] [RUNS] [ENTRIES]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench).
# The scratch folder lies in BENCH_SCRATCH (default: the build folder), on the disk measured.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
runs=${2:-3}
entries=${3:-2000}
source bench/bench-build.sh
bench_build "$build" bench_export visagist-cli visagist-sample-game

scratch=$(mktemp -d "${BENCH_SCRATCH:-$build}/export-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$build/bin/visagist-sample-game" "$scratch/game" --entries "$entries" >/dev/null
# Debian's interpreter has python3-pil; another python3 earlier on PATH may not.
"$build/bench/bench_export" "$build/bin/visagist-cli" bench/export_peer.py "$scratch/game" \
    --runs "$runs"
