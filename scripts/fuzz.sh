#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for the given number of
# seconds (default 60) on a scratch copy of its corpus. Prints executions, coverage and crashes
# per target; fails when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-60}"
FUZZ_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
bash scripts/deps.sh
if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZENTROL_FUZZ=ON
fi
cmake --build "$FUZZ_DIR" -j2 --target fuzz_targets

root="$PWD"
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrol-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The settings target saves a file per input; tmpfs keeps that off the disk.
scratch="$work"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch="$(mktemp -d /dev/shm/zentrol-fuzz.XXXXXX)" \
    && trap 'rm -rf "$work" "$scratch"' EXIT

failed=0
printf '%-26s %12s %8s %8s %8s\n' target executions cov ft crashes
for dir in fuzz/corpus/*/; do
    target="$(basename "$dir")"
    corpus="$work/corpus/$target"
    mkdir -p "$corpus" "$work/artifacts/$target"
    cp "$dir"* "$corpus/"
    log="$work/$target.log"
    rc=0
    (cd "$work/artifacts/$target" \
        && TMPDIR="$scratch" "$root/$FUZZ_DIR/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" \
            -print_final_stats=1 -timeout=20 -rss_limit_mb=2048 \
            -artifact_prefix="$work/artifacts/$target/" "$corpus") >"$log" 2>&1 || rc=$?
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    final="$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1 || true)"
    cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$final")"
    ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$final")"
    crashes="$(find "$work/artifacts/$target" -type f | wc -l)"
    printf '%-26s %12s %8s %8s %8s\n' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
    if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
        failed=1
        mkdir -p "$root/$FUZZ_DIR/crashes/$target"
        find "$work/artifacts/$target" -type f -exec cp {} "$root/$FUZZ_DIR/crashes/$target/" \;
        echo "--- $target (exit $rc); inputs kept in $FUZZ_DIR/crashes/$target/" >&2
        grep -E 'ERROR|property failed|SUMMARY|runtime error' "$log" | head -20 >&2 || true
    fi
done
exit "$failed"
