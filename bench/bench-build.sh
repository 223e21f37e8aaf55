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
