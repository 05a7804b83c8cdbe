#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# the whole test suite there (the servers the tests start are sanitized as well).
# Exits non-zero on any failure or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERVAK_SANITIZE_ADDRESS=ON -DMERVAK_WERROR="${MERVAK_WERROR:-OFF}" \
    -DMERVAK_BUILD_BENCH=OFF
cmake --build build-asan -j"$(nproc)"
cd build-asan
ctest --output-on-failure -j"$(nproc)"
