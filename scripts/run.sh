#!/usr/bin/env bash
# Installs what is missing, builds, and starts Brindlet on the current display. Without one it
# starts a private display (Xvfb, openbox, xcompmgr, the test tray host) and stops it when
# Brindlet exits. Arguments are passed on to Brindlet.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${BRINDLET_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target brindlet brindlet-trayhost

helpers=()
app=""
workdir=""
cleanup() {
  local pid
  for pid in "${helpers[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${helpers[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "$workdir" ]; then
    rm -rf "$workdir"
  fi
}
trap cleanup EXIT
trap 'if [ -n "$app" ]; then kill -TERM "$app" 2>/dev/null || true; fi' INT TERM

source scripts/private-display.sh

start_private_display() {
  workdir=$(mktemp -d "${TMPDIR:-/tmp}/brindlet-display.XXXXXX")
  start_xvfb "$workdir" 1920x1080x24 || exit 1

  start_window_manager "$workdir/openbox.log" || exit 1
  xcompmgr >"$workdir/xcompmgr.log" 2>&1 &
  helpers+=($!)
  "$build/bin/brindlet-trayhost" >"$workdir/trayhost.log" 2>&1 &
  helpers+=($!)
  echo "No display found: Brindlet runs on its own display $DISPLAY (Xvfb, openbox, xcompmgr, tray host), stopped when Brindlet exits."
}

if [ -z "${DISPLAY:-}" ]; then
  start_private_display
fi

# A session bus keeps one running copy; without one the check is skipped, so give it one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-launch >/dev/null; then
  eval "$(dbus-launch --sh-syntax)"
  helpers+=("$DBUS_SESSION_BUS_PID")
fi

"$build/bin/brindlet" "$@" &
app=$!
status=0
wait "$app" || status=$?
# A signal interrupts the first wait; wait again for Brindlet's own shut-down.
if kill -0 "$app" 2>/dev/null; then
  wait "$app" || status=$?
fi
exit "$status"
