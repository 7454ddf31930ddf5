#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the calendar reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for a bounded time (WUMBLE_FUZZ_SECONDS, 30 by
# default). Needs clang with libFuzzer; without them it is skipped (exit 77).
set -euo pipefail

source "${WUMBLE_SOURCE_DIR:?}/tests/support/fuzz_build.sh"
seconds=${WUMBLE_FUZZ_SECONDS:-30}
fuzz_build fuzz_ics
# Half the time in UTC, half in a zone whose clocks change (twice a year, and
# with double summer time and folds between two summer offsets in 1945 and
# 1947), where local starts fall into gaps and folds.
for zone in UTC Europe/Berlin; do
    TZ=$zone ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz_ics" -max_total_time=$(( (seconds + 1) / 2 )) -max_len=4096 -timeout=10 -print_final_stats=1 \
        -dict="$src/fuzz/ics.dict" -artifact_prefix="$build/artifacts/" \
        "$work/corpus" "$src/fuzz/corpus/ics" >"$work/log" 2>&1 && status=0 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$work/log"
        echo "fuzzing in $zone found a failure (status $status); the input is in $build/artifacts/"
        exit 1
    fi
    echo "in $zone:"
    grep -E '^(Done|stat::)' "$work/log"
done
