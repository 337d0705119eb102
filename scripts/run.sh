#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default
cmake --build --preset default --target TarventoRidazu DeklinUC
exec build/default/bin/TarventoRidazu "$@"
