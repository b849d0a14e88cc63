#!/usr/bin/env bash
# Pictures of the firmware loader in its five states and of its information box, taken against
# vg2218-sim on a virtual display.
#   scripts/screenshots-loader.sh [output-dir]   (default: screenshots/loader)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-$ROOT/screenshots/loader}"
BUILD="${BUILD_DIR:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
bash "$ROOT/scripts/deps.sh"
[ -f "$BUILD/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j"$(nproc)" --target loader_screenshots
mkdir -p "$OUT"
# The sample file of the lab, so that the pictures also show that it programs.
xvfb-run -a "$BUILD/tests/loader/loader_screenshots" "$OUT" "$ROOT/tools/vg2218-sim/sample-firmware.hex"
