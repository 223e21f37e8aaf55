#!/usr/bin/env bash
# Rebuild of a generated 1000-entry container (about 1.1 GB) beside `cp` + fsync of the same file.
# usage: bench/run-rebuild.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is a Release build configured with -DVISAGIST_BENCH=ON (default: build/bench).
# The scratch folder lies in BENCH_SCRATCH (default: the build folder), on the disk measured.
set -euo pipefail

build=${1:-build/bench}
runs=${2:-5}
cmake --build "$build" --target bench_rebuild visagist-sample-game >"$build/bench-rebuild-build.log" 2>&1 ||
    { cat "$build/bench-rebuild-build.log" >&2; exit 1; }

scratch=$(mktemp -d "${BENCH_SCRATCH:-$build}/rebuild-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$build/bin/visagist-sample-game" "$scratch/game" --entries 1000 --blank-every 0 >/dev/null
"$build/bench/bench_rebuild" "$scratch/game/resfiles_01.bin" --runs "$runs"
