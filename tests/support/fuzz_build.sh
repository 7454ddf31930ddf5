# SPDX-License-Identifier: MIT
# Shared set-up for the fuzz tests: finds clang++ with libFuzzer (or skips the
# test, exit 77), makes a throwaway work folder ($work, removed at exit) and
# builds the fuzz targets of fuzz/ into $build with clang.
#
# Usage:  source "$WUMBLE_SOURCE_DIR/tests/support/fuzz_build.sh"; fuzz_build TARGET...

src=${WUMBLE_SOURCE_DIR:?}
bin=${WUMBLE_BINARY_DIR:?}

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

fuzz_build() {
    local generator=()
    if command -v ninja >/dev/null; then generator=(-G Ninja); fi
    cmake -S "$src/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$clangxx" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target "$@" >/dev/null
    mkdir -p "$work/corpus" "$build/artifacts"
}
