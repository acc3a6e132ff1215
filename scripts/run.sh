#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
program=build/bin/IrvakConfigurator
if [ ! -x "$program" ]; then
    echo "The program IrvakConfigurator is not there yet: the build holds the libraries and tests only."
    exit 1
fi
exec "$program" "$@"
