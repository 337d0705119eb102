#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default
cmake --build --preset default --target TarventoRidazu DeklinUC
# Without a machine configuration of its own, the declension library uses the
# dictionary and currency catalogue that ship with it (copied by the build).
if [ -z "${DEKLIN_CONFIG:-}" ] && [ ! -e /etc/deklin/deklin.conf ]; then
  export DEKLIN_CONFIG="$PWD/build/default/bin/deklin/deklin.conf"
  export DEKLIN_DATA_DIR="${DEKLIN_DATA_DIR:-$PWD/build/default/bin/deklin}"
fi
exec build/default/bin/TarventoRidazu "$@"
