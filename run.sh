#!/usr/bin/env bash
# Builds Visagist and runs it on the demo game, which is generated on the first run.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISAGIST_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

DEMO=demo
if [ ! -e "$DEMO/game/resfiles_01.bin" ]; then
    echo "Generating the demo game in $DEMO/game"
    "$BUILD_DIR/bin/visagist-sample-game" "$DEMO/game" --documents "$DEMO/documents"
fi
export VISAGIST_HOME="$PWD/$DEMO/home"
export VISAGIST_DOCUMENTS="$PWD/$DEMO/documents"
"$BUILD_DIR/bin/visagist-cli" list "$DEMO/game" "$@"
