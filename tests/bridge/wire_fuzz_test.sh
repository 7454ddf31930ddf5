#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the reader of the network helper's answers with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer for a bounded time
# (WUMBLE_WIRE_FUZZ_SECONDS, 15 by default). Needs clang with libFuzzer;
# without them it is skipped (exit 77).
set -euo pipefail

src=${WUMBLE_SOURCE_DIR:?}
bin=${WUMBLE_BINARY_DIR:?}
seconds=${WUMBLE_WIRE_FUZZ_SECONDS:-15}

clangxx=$(command -v clang++ || true)
if [ -z "$clangxx" ]; then
    echo "skipped: clang++ not found (install clang and libclang-rt-dev)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$work/probe.cpp"
if ! "$clangxx" -fsanitize=fuzzer,address "$work/probe.cpp" -o "$work/probe" 2>/dev/null; then
    echo "skipped: $clangxx cannot link libFuzzer (install libclang-rt-dev)"
    exit 77
fi

build="$bin/fuzz"
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$src/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$clangxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_wire >/dev/null

mkdir -p "$work/corpus" "$build/artifacts"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz_wire" -max_total_time="$seconds" -max_len=512 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" "$work/corpus" "$src/fuzz/corpus/wire" >"$work/log" 2>&1 && status=0 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log"
    echo "fuzzing the wire reader found a failure (status $status); the input is in $build/artifacts/"
    exit 1
fi
grep -E '^(Done|stat::)' "$work/log"
