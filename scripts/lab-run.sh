#!/usr/bin/env bash
# Runs a command on the PC side of a fresh virtual lab, then removes the lab, also after a
# failure. Tests start their simulated instruments with $LAB_INST_EXEC.
# Exit code 77 means the lab cannot be built here (no namespaces): the test is skipped.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lab/lab-lib.sh"
lab_require_namespaces "$0" "$@" || exit 77
trap lab_down EXIT INT TERM
lab_up
lab_pc "$@"
