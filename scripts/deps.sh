#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the lab need, if any is missing.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
    libtelnet-dev qtkeychain-qt6-dev libsimpleini-dev
    libgtest-dev libgmock-dev
    xvfb xauth iproute2 dbus dbus-x11 gnome-keyring
    fonts-dejavu-core clang-format
    clang libclang-rt-14-dev # the fuzz targets: clang, libFuzzer, its sanitizer runtimes
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
