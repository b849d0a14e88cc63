#!/usr/bin/env bash
# Pictures of Zentrol's windows, taken in the virtual lab on a virtual display, and of the
# firmware loader.
#   scripts/screenshots.sh [output-dir]   (default: screenshots/)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-$ROOT/screenshots}"
case "$OUT" in /*) ;; *) OUT="$PWD/$OUT" ;; esac
bash "$ROOT/scripts/build.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
mkdir -p "$OUT/zentrol"
bash "$ROOT/scripts/lab-run.sh" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$BUILD/tests/screenshots/zentrol_screenshots" "$OUT/zentrol" "$ROOT/scripts/lab/instruments.ini"
BUILD_DIR="$BUILD" bash "$ROOT/scripts/screenshots-loader.sh" "$OUT/loader"
