#!/usr/bin/env bash
# Builds everything and runs every test.
# With --sanitize, builds into build-asan/ with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, and runs the whole suite there; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
    bash scripts/deps.sh
    SAN_DIR="${SAN_BUILD_DIR:-build-asan}"
    SAN_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
    if [ ! -f "$SAN_DIR/build.ninja" ]; then
        cmake -S . -B "$SAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_FLAGS="$SAN_FLAGS" \
            -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
            -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
    fi
    cmake --build "$SAN_DIR" -j"$(nproc)"
    root="$PWD"
    cd "$SAN_DIR"
    export QT_QPA_PLATFORM=offscreen
    # Leaks of Qt and the system libraries at exit are listed, each with its reason, in the
    # suppressions file; the project's own code is never suppressed.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ctest --output-on-failure -j2 --timeout 1200
    exit 0
fi
bash scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
cd "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j2 --timeout 600
