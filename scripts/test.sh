#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite:
# the normal build, the AddressSanitizer+UBSan build and the ThreadSanitizer build of the threaded suites.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# The compiler cache serves every clone of the project: paths are taken relative to the clone.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
# The engine, the station library and the simulators build on a machine without Qt.
echo "=== noqt: build"
cmake --preset noqt >/dev/null
cmake --build --preset noqt -j "$jobs"
for preset in default asan tsan; do
    echo "=== $preset: build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== $preset: test"
    ctest --preset "$preset" -j "$((jobs * 2))" --output-on-failure
done
echo "=== all tests passed"
