#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Visagist need.
# Only what is missing is installed; the list is the single place that names them.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    zlib1g-dev libpng-dev libjpeg62-turbo-dev libdeflate-dev libzstd-dev
    libopencc-dev opencc
    qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev
    qt6-translations-l10n qt6-l10n-tools
    fonts-noto-cjk
    libgtest-dev libgmock-dev libbenchmark-dev
    clang clang-format libclang-rt-14-dev
    python3 python3-pil imagemagick
    # faces: the detector and its cascades; photos for the tests (opencv-doc, python3-skimage)
    libopencv-objdetect-dev opencv-data opencv-doc python3-skimage
    xvfb xauth x11-utils desktop-file-utils
    # benchmarks: vips, a peer of bench/run-convert.sh (ImageMagick and Pillow are above)
    libvips-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
