#!/usr/bin/env bash
# `visagist-cli list` of a 2000-entry demo game, whole process, beside a peer process that does
# the same reads with pread; and the window's load beside the same reads in one process.
# usage: bench/run-listload.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is configured here as a Release build with -DVISAGIST_BENCH=ON (default: build/bench).
# The game is made once in GAME (default: $TMPDIR/visagist-bench-game).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-${BUILD:-build/bench}}
rounds=${2:-${ROUNDS:-15}}
game=${GAME:-${TMPDIR:-/tmp}/visagist-bench-game}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISAGIST_BENCH=ON \
          -DVISAGIST_TESTS=OFF -DVISAGIST_UI=OFF >"$build.configure.log" 2>&1 ||
        { cat "$build.configure.log" >&2; exit 1; }
fi
cmake --build "$build" --target bench_listload visagist-cli visagist-sample-game \
    >"$build/bench-listload-build.log" 2>&1 ||
    { cat "$build/bench-listload-build.log" >&2; exit 1; }
if [ ! -e "$game/resfiles_01.bin" ]; then
    "$build/bin/visagist-sample-game" "$game" --entries 2000 >/dev/null
fi
"$build/bench/bench_listload" "$build/bin/visagist-cli" "$game" "$rounds"
