#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a bounded time
# (FUZZ_SECONDS, 30 by default; FUZZ_SEED, 1 by default), starting from the seed corpus in fuzz/corpus/<target>/.
# The seeds are not changed: new inputs go to build-fuzz/corpus/. A crash, a leak, a
# sanitizer report or a time-out fails the run; the input is kept in
# build-fuzz/artifacts/<target>/ and belongs in the regression tests of the normal suite.
# Prints executions and coverage of each target at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
targets=(fuzz_frame_reader fuzz_request_decoder fuzz_reply_reader fuzz_record_decoder fuzz_hex
         fuzz_ini fuzz_quickorder_list)
[ $# -gt 0 ] && targets=("$@")

if ! command -v clang++ >/dev/null; then
    echo "run-fuzzers: clang++ not found" >&2
    exit 1
fi
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMERVAK_FUZZ=ON -DMERVAK_BUILD_TESTS=OFF -DMERVAK_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"

# Qt's own libraries are not instrumented; their allocations at exit are not ours.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
summary=()
failed=0
for t in "${targets[@]}"; do
    corpus="build-fuzz/corpus/$t"
    artifacts="build-fuzz/artifacts/$t"
    log="build-fuzz/$t.log"
    mkdir -p "$corpus" "$artifacts"
    echo "== $t (${seconds} s)"
    status=0
    # A fixed seed (FUZZ_SEED) makes a run repeatable: what passed on a fresh clone here
    # passes the same way elsewhere. Change the seed to explore further.
    "build-fuzz/fuzz/$t" "$corpus" "fuzz/corpus/$t" -max_total_time="$seconds" \
        -seed="${FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        >"$log" 2>&1 || status=$?
    # The last status line: "#N DONE cov: C ft: F corp: ... exec/s: E ..."
    last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
    # Edges of the code linked into the target, for the "cov:" count to be read against.
    edges=$(grep -m1 -oE '[0-9]+ inline 8-bit counters' "$log" | awk '{print $1}' || true)
    summary+=("$t: runs ${runs:-?}, edges in the target ${edges:-?}; ${last#* }")
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "run-fuzzers: $t failed (exit $status); input kept in $artifacts/" >&2
        grep -E 'ERROR|SUMMARY|fuzz check failed|Test unit written' "$log" | head -20 >&2 || true
    fi
done
echo "== fuzzing: ${seconds} s a target"
printf '%s\n' "${summary[@]}"
exit "$failed"
