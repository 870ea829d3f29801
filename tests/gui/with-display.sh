#!/usr/bin/env bash
# Runs a command on a private virtual X display with its own session bus and a window manager
# (openbox). BRINDLET_COMPOSITOR=1 also starts xcompmgr, for tests that look at pixels.
# Many of these run side by side: the server picks its own free display number (-displayfd)
# and admits only holders of its cookie.
# Usage: with-display.sh <command> [args...]
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  exec dbus-run-session -- "$0" --inside "$@"
fi
shift

workdir=$(mktemp -d "${TMPDIR:-/tmp}/brindlet-test-display.XXXXXX")
helpers=()
stop_helpers() {
  for pid in "${helpers[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${helpers[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$workdir"
}
trap stop_helpers EXIT

source "$(dirname "$0")/../../scripts/private-display.sh"
start_xvfb "$workdir" 1280x800x24
# A runtime folder of our own, for us and for the services the bus starts: the accessibility
# bus launcher puts its socket there, and with the shared default (~/.cache/at-spi/bus) every
# display running at once, ours or another checkout's, would take over or remove the others'.
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-update-activation-environment DISPLAY XAUTHORITY XDG_RUNTIME_DIR
# Our windows stay off the accessibility bus unless a test starts a client that joins it: a
# bus launched for every test would only slow the start of each GTK program.
export NO_AT_BRIDGE=1

# Before the first window, so every window is managed.
start_window_manager "$workdir/openbox.log"
if [[ "${BRINDLET_COMPOSITOR:-0}" == "1" ]]; then
  xcompmgr >/dev/null 2>&1 &
  helpers+=($!)
fi

status=0
"$@" || status=$?
exit "$status"
