#!/usr/bin/env bash
# Starts a simulated VG2218 module (vg2218-sim on a pseudo-terminal) and the firmware loader
# beside it, on your display. Close the loader to take the module down.
#   scripts/loader-lab.sh [vg2218-sim options, e.g. --pace or --fault line3=silent]
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(dirname "$HERE")"
BUILD="${BUILD_DIR:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac

if [ -z "${LOADER_LAB_NO_BUILD:-}" ]; then
    bash "$HERE/deps.sh"
    [ -f "$BUILD/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$BUILD" -j"$(nproc)" --target VG2218_FW_Loader vg2218-sim
fi

WORK="$(mktemp -d)"
SIM_PID=""
cleanup() {
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
    echo "What the module received: $WORK/vg2218-sim.log; the image it built: $WORK/image.txt"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cp "$ROOT/tools/vg2218-sim/sample-firmware.hex" "$WORK/VG2218-sample.hex"
"$BUILD/tools/vg2218-sim/vg2218-sim" --log "$WORK/vg2218-sim.log" --image "$WORK/image.txt" "$@" \
    >"$WORK/port" &
SIM_PID=$!
for _ in $(seq 50); do
    [ -s "$WORK/port" ] && break
    sleep 0.1
done
PORT="$(head -n1 "$WORK/port")"
[ -n "$PORT" ] || { echo "vg2218-sim did not start" >&2; exit 1; }

# A pseudo-terminal is not in the system's list of serial ports, so it is typed into the box.
echo "Simulated VG2218 on $PORT"
echo "  1. Type $PORT into \"Select Serial Port.\" and press Connect."
echo "  2. Press \". . .\" and pick $WORK/VG2218-sample.hex, then press Start."

RUN=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (DISPLAY is empty): running on a virtual X display instead."
    RUN=(xvfb-run -a)
fi
# Started in the work directory, so that the open dialog shows the sample file first.
cd "$WORK"
"${RUN[@]}" "$BUILD/loader/VG2218_FW_Loader"
