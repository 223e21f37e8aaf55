#!/usr/bin/env bash
# Checks the formatting, builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings as errors) and runs every test through ctest. Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check-format.sh

BUILD_DIR=${VISAGIST_TEST_BUILD_DIR:-build/test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVISAGIST_SANITIZE=ON \
      -DVISAGIST_TESTS=ON -DVISAGIST_WERROR=ON
cmake --build "$BUILD_DIR" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
