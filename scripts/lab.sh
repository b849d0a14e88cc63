#!/usr/bin/env bash
# Starts the virtual lab: simulated instruments on two isolated segments with Zentrol on the
# PC side of it, and a simulated VG2218 module on a pseudo-terminal with the firmware loader,
# all on your display. Close Zentrol to take the lab down.
#   scripts/lab.sh [instrument-file]
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(dirname "$HERE")"
INSTRUMENTS="${1:-$HERE/lab/instruments.ini}"

if [ -z "${LAB_IN_USERNS:-}" ]; then
    bash "$HERE/build.sh" Zentrol vg7100-sim VG2218_FW_Loader vg2218-sim
fi
BUILD="${BUILD_DIR:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac

source "$HERE/lab/lab-lib.sh"
lab_require_namespaces "$0" "$@" || exit 1
trap lab_down EXIT INT TERM
lab_up
lab_inst_addrs_from "$INSTRUMENTS"

LOG="$(mktemp -d)/vg7100-sim.log"
lab_inst "$BUILD/tools/vg7100-sim/vg7100-sim" --config "$INSTRUMENTS" --log "$LOG" &
LAB_SIM_PIDS=$!
echo "Simulated instruments from $INSTRUMENTS; what they receive goes to $LOG"

# The programs need a display; without one they run on a virtual one.
RUN=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (DISPLAY is empty): running on a virtual X display instead."
    RUN=(xvfb-run -a)
fi
AS_USER=()
if [ "$LAB_MODE" = netns ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    # The lab needs root; the program itself runs as the user who asked for it.
    AS_USER=(runuser -u "$SUDO_USER" -- env DISPLAY="${DISPLAY:-}" XAUTHORITY="${XAUTHORITY:-}"
        WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}")
fi
# The loader and its simulated module need no network: they run beside the lab.
LOADER_LAB_NO_BUILD=1 BUILD_DIR="$BUILD" "${AS_USER[@]}" bash "$HERE/loader-lab.sh" &
LOADER_PID=$!
LAB_SIM_PIDS="$LAB_SIM_PIDS $LOADER_PID"

echo "Starting Zentrol in the lab. Open File > NetFinder (Connect)... and press"
echo "\"Refresh Instrument List\"; log in with admin / vg7100 (see $INSTRUMENTS)."
lab_pc "${AS_USER[@]}" "${RUN[@]}" "$BUILD/control/Zentrol"
