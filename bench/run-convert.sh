#!/usr/bin/env bash
# `visagist-cli convert` of a 4000 × 3000 JPEG photo to PNG beside ImageMagick and vips.
# usage: bench/run-convert.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is configured here as the build users get (Release, windows on) with the
# benchmarks (default: build/bench). The photo is Debian's messi5.jpg (opencv-doc) enlarged to
# 4000 × 3000 by ImageMagick at quality 90, made once in $CONVERT_BENCH_INPUTS (default:
# $TMPDIR/visagist-convert-bench). vips comes from Debian's libvips-tools.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
runs=${2:-7}
inputs=${CONVERT_BENCH_INPUTS:-${TMPDIR:-/tmp}/visagist-convert-bench}

source bench/bench-build.sh
bench_build "$build" bench_convert visagist-cli

# Debian's ImageMagick itself, not whatever `convert` comes first on PATH.
magick=$(command -v convert-im6.q16 || command -v convert)
mkdir -p "$inputs"
if [ ! -f "$inputs/photo.jpg" ]; then
    "$magick" /usr/share/doc/opencv-doc/examples/data/messi5.jpg -resize '4000x3000!' \
        -quality 90 "$inputs/photo.jpg"
fi
scratch=$(mktemp -d "${BENCH_SCRATCH:-$build}/convert-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/bench/bench_convert" --cli "$build/bin/visagist-cli" --magick "$magick" \
    --vips "$(command -v vips)" --photo "$inputs/photo.jpg" --scratch "$scratch" --runs "$runs"
