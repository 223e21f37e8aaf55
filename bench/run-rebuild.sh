#!/usr/bin/env bash
# `visagist-cli rebuild` of a generated 1000-entry container (about 1.1 GB) beside `cp` + fsync
# to a new name and beside `cp` + fsync + `mv` over the original, alternating, on the same disk.
# usage: bench/run-rebuild.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench).
# The scratch folder lies in BENCH_SCRATCH (default: the build folder), on the disk measured.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
runs=${2:-9}
source bench/bench-build.sh
bench_build "$build" bench_rebuild visagist-cli visagist-sample-game

scratch=$(mktemp -d "${BENCH_SCRATCH:-$build}/rebuild-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$build/bin/visagist-sample-game" "$scratch/game" --entries 1000 --blank-every 0 >/dev/null
"$build/bench/bench_rebuild" "$build/bin/visagist-cli" "$scratch/game" --runs "$runs"
