#!/bin/sh
# Runs a test binary against a private gnome-keyring in a private session bus, with home and
# runtime directories of its own, so that the user's keyring is never touched.
# Exit 77 (skipped) when the tools are missing.
set -eu
test_binary="$1"
shift
for tool in dbus-run-session gnome-keyring-daemon gdbus; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/run" "$tmp/config"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config"
export XDG_DATA_HOME="$tmp/home/.local/share" XDG_CURRENT_DESKTOP=GNOME
export ZENTROL_PRIVATE_KEYRING=1
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# Inside the bus: start the keyring in the foreground as a child of this shell so that it is
# stopped by its process id, wait until its secret service is on the bus, run the tests.
dbus-run-session -- sh -c '
    printf pw | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    keyring=$!
    trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null" EXIT INT TERM
    gdbus wait --session --timeout 20 org.freedesktop.secrets || { echo "no secret service" >&2; exit 1; }
    "$@"
    status=$?
    exit $status
' sh "$test_binary" "$@"
