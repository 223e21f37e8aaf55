#!/usr/bin/env bash
# Times the maker's face search and its whole face-placing command on a 4000 × 3000 photo beside
# the same photo at 512 × 512, on one core, and prints the peak memory of each in copies of the
# picture.
# usage: bench/run-faces.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
runs=${2:-7}

source bench/bench-build.sh
bench_build "$build" bench_faces

# One core: OpenCV would otherwise spread the search over every core.
taskset -c 0 "$build/bench/bench_faces" --runs "$runs"
taskset -c 0 "$build/bench/bench_faces" --memory search
taskset -c 0 "$build/bench/bench_faces" --memory command
