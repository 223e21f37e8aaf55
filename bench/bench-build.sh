# Sourced by the run-*.sh scripts. bench_build BUILD_DIR TARGET... configures BUILD_DIR as the
# build users get (what ./run.sh and the README's install make: Release, windows on, no tests)
# with the benchmark programs added, builds the targets, and prints the build and the machine's
# load, so that every figure printed after it names what it measured.
bench_build() {
    local build=$1
    shift
    mkdir -p "$build"
    cmake --preset bench -B "$build" >"$build/bench-configure.log" 2>&1 ||
        { cat "$build/bench-configure.log" >&2; return 1; }
    cmake --build "$build" --target "$@" >"$build/bench-build.log" 2>&1 ||
        { cat "$build/bench-build.log" >&2; return 1; }
    local load
    read -r -a load </proc/loadavg
    echo "build: $build, Release, windows on (as ./run.sh builds it); load average" \
         "${load[0]} ${load[1]} ${load[2]} on $(nproc) cores"
}

# Sourced likewise by the import and history benchmarks. bench_import_inputs BUILD_DIR makes once,
# in $IMPORT_BENCH_INPUTS (default: $TMPDIR/visagist-import-bench), the 2000-entry demo game
# (game/) and its pictures exported at texture size, four PNG files an entry (faces/), and sets
# $inputs to that folder. BUILD_DIR must hold visagist-cli and visagist-sample-game.
bench_import_inputs() {
    local build=$1
    inputs=${IMPORT_BENCH_INPUTS:-${TMPDIR:-/tmp}/visagist-import-bench}
    if [ ! -f "$inputs/done" ]; then
        rm -rf "$inputs"
        mkdir -p "$inputs/home"
        "$build/bin/visagist-sample-game" "$inputs/game" --entries 2000 >/dev/null
        "$build/bin/visagist-cli" --home "$inputs/home" export "$inputs/game" "$inputs/faces" \
            --original --kind png >/dev/null
        touch "$inputs/done"
    fi
}
