#!/usr/bin/env bash
# `visagist-cli list` of a 2000-entry demo game, whole process, beside a peer process that does
# the same reads with pread; and the window's load beside the same reads in one process.
# usage: bench/run-listload.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench).
# The game is made once in GAME (default: $TMPDIR/visagist-bench-game).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-${BUILD:-build/bench}}
rounds=${2:-${ROUNDS:-15}}
game=${GAME:-${TMPDIR:-/tmp}/visagist-bench-game}
source bench/bench-build.sh
bench_build "$build" bench_listload visagist-cli visagist-sample-game
if [ ! -e "$game/resfiles_01.bin" ]; then
    "$build/bin/visagist-sample-game" "$game" --entries 2000 >/dev/null
fi
"$build/bench/bench_listload" "$build/bin/visagist-cli" "$game" "$rounds"
