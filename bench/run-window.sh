#!/usr/bin/env bash
# The window program's start to its first frame and its load of the 2000-entry demo game to the
# list's first frame, each round in fresh processes, beside a plain Qt window doing the same reads,
# on an X server of its own (Xvfb).
# usage: bench/run-window.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench). The game is made once in GAME (default:
# $TMPDIR/visagist-bench-game).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-${BUILD:-build/bench}}
rounds=${2:-${ROUNDS:-11}}
game=${GAME:-${TMPDIR:-/tmp}/visagist-bench-game}
source bench/bench-build.sh
bench_build "$build" bench_window visagist visagist-sample-game
if [ ! -e "$game/resfiles_01.bin" ]; then
    "$build/bin/visagist-sample-game" "$game" --entries 2000 >/dev/null
fi
command -v Xvfb >/dev/null || { echo "run-window.sh: needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
# A display number of our own; the server is ended on every way out.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
unset QT_QPA_PLATFORM
DISPLAY=$display XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)} \
    "$build/bench/bench_window" "$build/bin/visagist" "$game" "$rounds"
