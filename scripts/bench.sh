#!/usr/bin/env bash
# Builds everything and runs every benchmark of the project, printing their figures.
# The control program's benchmarks each run in a fresh virtual lab, where the simulated
# instruments answer; the loader's talks to its simulator over a pseudo-terminal.
# BUILD_DIR picks the build (default build/); SKIP_BUILD=1 runs what is already built.
# Exit status: 0 when every benchmark ran correctly.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ "${SKIP_BUILD:-0}" != 1 ]; then
    BUILD_DIR="$BUILD_DIR" bash scripts/build.sh || exit 1
fi

status=0
run() { # title command...
    local title="$1"
    shift
    echo "== $title"
    "$@"
    local rc=$?
    case $rc in
    0) ;;
    77) echo "-- $title skipped: no virtual lab can be built here" ;;
    *) echo "-- $title FAILED (exit $rc)"; status=1 ;;
    esac
}

for bench in bench_discovery bench_transmit bench_readback; do
    binary="$BUILD_DIR/bench/control/$bench"
    if [ -x "$binary" ]; then
        run "$bench" bash scripts/lab-run.sh "$binary"
    else
        echo "-- $bench missing: $binary"
        status=1
    fi
done
if [ -x "$BUILD_DIR/bench/loader/bench_loader" ]; then
    run bench_loader "$BUILD_DIR/bench/loader/bench_loader"
fi
exit $status
