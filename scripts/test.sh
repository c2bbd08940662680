#!/usr/bin/env bash
# Builds and runs every test: all of them under AddressSanitizer and
# UndefinedBehaviorSanitizer (the widgets headless), again in a plain build with
# the benchmark programs, and the Qt-free layers cross-compiled for Windows
# against the real Windows headers, with their tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev \
    libbenchmark-dev nlohmann-json3-dev libcli11-dev qt6-base-dev g++-mingw-w64-x86-64 wine64 wine \
    python3-xlrd libreoffice-calc-nogui poppler-utils

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== Everything with AddressSanitizer and UBSan (widgets headless)"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== Everything again in a plain build, with the benchmark programs"
cmake --preset dev >/dev/null
cmake --build build/dev -j "$jobs"
ctest --test-dir build/dev --output-on-failure -j "$jobs"

echo "== The fuzz targets, each run a little on its seed files"
cmake --preset fuzz >/dev/null
fuzz_targets=(queue_data enum_file reg_file lab_description clipboard)
cmake --build build/fuzz -j "$jobs" --target "${fuzz_targets[@]/%/_fuzz}"
for target in "${fuzz_targets[@]}"; do
    work=$(mktemp -d)
    cp fuzz/corpus/$target/* "$work"/
    build/fuzz/bin/${target}_fuzz -max_total_time=15 -max_len=4096 "$work" 2>&1 | tail -n 1
    rm -rf "$work"
done

echo "== Qt-free layers for Windows (mingw-w64, real Windows headers), tests under Wine"
cmake --preset mingw >/dev/null
cmake --build build/mingw -j "$jobs"
# The wrapper runs them in the build's own Wine prefix, made on first use.
ctest --test-dir build/mingw --output-on-failure -j "$jobs"

echo "All tests passed."
