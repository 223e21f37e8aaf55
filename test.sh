#!/usr/bin/env bash
# Checks the formatting, builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings as errors) and runs every test through ctest. Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check-format.sh

# The configurations are the presets of CMakePresets.json.
cmake --preset test
cmake --build --preset test -j "$(nproc)"
ctest --preset test -j "$(nproc)" "$@"
