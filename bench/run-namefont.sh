#!/usr/bin/env bash
# The first owner's name drawn after a click, with the name font loaded while the window waited
# beside without, each in a fresh process.
# usage: bench/run-namefont.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
rounds=${2:-11}
source bench/bench-build.sh
bench_build "$build" bench_namefont
"$build/bench/bench_namefont" "$rounds"
