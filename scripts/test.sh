#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

# The declension library is small: its tests run once more under ASan and UBSan.
cmake --preset deklin-sanitize
cmake --build --preset deklin-sanitize -j "$jobs"
ctest --preset deklin-sanitize -j "$jobs"
