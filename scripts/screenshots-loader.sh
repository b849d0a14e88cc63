#!/usr/bin/env bash
# Pictures of the firmware loader in its five states and of its information box, taken against
# vg2218-sim on a virtual display.
#   scripts/screenshots-loader.sh [output-dir]   (default: screenshots/loader)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-$ROOT/screenshots/loader}"
bash "$ROOT/scripts/build.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
mkdir -p "$OUT"
xvfb-run -a "$BUILD/tests/loader/loader_screenshots" "$OUT"
