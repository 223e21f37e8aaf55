#!/usr/bin/env bash
# Builds the benchmarks, makes a 2000-entry demo game once and times the list load against
# direct preads on one descriptor.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/bench}
GAME=${GAME:-${TMPDIR:-/tmp}/visagist-bench-game}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISAGIST_BENCH=ON \
      -DVISAGIST_TESTS=OFF -DVISAGIST_UI=OFF >/dev/null
cmake --build "$BUILD" --target bench_listload visagist-sample-game >/dev/null
if [ ! -e "$GAME/resfiles_01.bin" ]; then
    "$BUILD/bin/visagist-sample-game" "$GAME" --entries 2000 >/dev/null
fi
"$BUILD/bench/bench_listload" "$GAME" "${ROUNDS:-15}"
