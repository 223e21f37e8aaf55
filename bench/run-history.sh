#!/usr/bin/env bash
# The change history's cost: the import of one entry's pictures and of 2000 entries × 4 PNG
# files (exported at texture size from the demo game, imported into one drawn with another
# seed) with the history on beside the same import with it off, and the undo of each beside the
# import.
# usage: bench/run-history.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench). The demo game and its pictures are shared with
# run-import.sh ($IMPORT_BENCH_INPUTS, default $TMPDIR/visagist-import-bench); the copies
# written lie in BENCH_SCRATCH (default: the build folder), on the disk measured.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
runs=${2:-3}

source bench/bench-build.sh
bench_build "$build" bench_history visagist-cli visagist-sample-game
bench_import_inputs "$build"

# The pictures go into a game drawn with another seed, so that every image changes: an import of
# a game's own pictures changes nothing and leaves no step to undo.
if [ ! -f "$inputs/other-game/resfiles_01.bin" ]; then
    "$build/bin/visagist-sample-game" "$inputs/other-game" --entries 2000 --seed 2 >/dev/null
fi

scratch=$(mktemp -d "${BENCH_SCRATCH:-$build}/history-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/bench/bench_history" --cli "$build/bin/visagist-cli" --game "$inputs/other-game" \
    --faces "$inputs/faces" --scratch "$scratch" --runs "$runs"
