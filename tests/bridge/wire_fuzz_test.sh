#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the reader of the network helper's answers with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer for a bounded time
# (WUMBLE_WIRE_FUZZ_SECONDS, 15 by default). Needs clang with libFuzzer;
# without them it is skipped (exit 77).
set -euo pipefail

source "${WUMBLE_SOURCE_DIR:?}/tests/support/fuzz_build.sh"
seconds=${WUMBLE_WIRE_FUZZ_SECONDS:-15}
fuzz_build fuzz_wire
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz_wire" -max_total_time="$seconds" -max_len=512 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" "$work/corpus" "$src/fuzz/corpus/wire" >"$work/log" 2>&1 && status=0 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log"
    echo "fuzzing the wire reader found a failure (status $status); the input is in $build/artifacts/"
    exit 1
fi
grep -E '^(Done|stat::)' "$work/log"
