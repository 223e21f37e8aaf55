#!/usr/bin/env bash
# Builds Visagist and starts its window on the demo game, which is generated on the first run.
#   ./run.sh           the demo game in demo/game
#   ./run.sh GAMEDIR   a game folder of your own (the folder holding resfiles_01.bin)
# The program's own folder (settings, data.bin, Faces, Backup) is demo/home either way.
# Without a display the entry list is printed with visagist-cli instead.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

BUILD_DIR=build/release
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

DEMO="$PWD/demo"
HOME_DIR="$DEMO/home"
if [ $# -ge 1 ]; then
    if [ ! -d "$1" ]; then
        echo "run.sh: no such folder: $1" >&2
        exit 2
    fi
    GAME_DIR="$(cd "$1" && pwd)/"
    shift
else
    GAME_DIR="$DEMO/game/"
    if [ ! -e "$GAME_DIR/resfiles_01.bin" ]; then
        echo "Generating the demo game in $GAME_DIR"
        "$BUILD_DIR/bin/visagist-sample-game" "$GAME_DIR" --documents "$DEMO/documents"
    fi
    # The demo game's user data lies beside it, not in a Wine prefix.
    export VISAGIST_DOCUMENTS="$DEMO/documents"
fi

# GamePath in the demo home's settings names the game, so the window loads it as it opens.
set_game_path() {
    local ini="$1" temp
    mkdir -p "$(dirname "$ini")"
    temp="$(mktemp "$ini.XXXXXX")"
    if [ -f "$ini" ] && grep -qi '^gamepath=' "$ini"; then
        awk 'tolower($0) ~ /^gamepath=/ { print "GamePath=" ENVIRON["GP"]; next } { print }' \
            "$ini" >"$temp"
    elif [ -f "$ini" ] && grep -qi '^\[option\]' "$ini"; then
        awk 'tolower($0) ~ /^\[option\]/ && !done { print; print "GamePath=" ENVIRON["GP"];
             done = 1; next } { print }' "$ini" >"$temp"
    else
        { [ -f "$ini" ] && cat "$ini"; printf '[Option]\nGamePath=%s\n' "$GP"; } >"$temp"
    fi
    mv "$temp" "$ini"
}
GP="$GAME_DIR" set_game_path "$HOME_DIR/visagist.Ini"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot" >&2
    echo "run.sh: open. Listing the entries of $GAME_DIR with visagist-cli instead:" >&2
    exec "$BUILD_DIR/bin/visagist-cli" --home "$HOME_DIR" list "$GAME_DIR" "$@"
fi
echo "Starting Visagist on $GAME_DIR (it loads as the window opens)"
exec "$BUILD_DIR/bin/visagist" --home "$HOME_DIR" "$@"
