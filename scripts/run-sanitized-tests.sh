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
# LeakSanitizer's tracer crashes at exit, after every test passed, when it reads the dynamic
# TLS of a library loaded at run time (a bogus range on this glibc). Not following
# __tls_get_addr keeps the leak check itself; only that range is no longer scanned.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
ctest --output-on-failure -j"$(nproc)"
