#!/usr/bin/env bash
# Runs a command on a private virtual X display with its own session bus and a window
# manager (openbox). BRINDLET_COMPOSITOR=1 also starts xcompmgr, for tests that look at pixels.
# Usage: with-display.sh <command> [args...]
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  # xvfb-run picks a free display number (-a); dbus-run-session gives a private session bus.
  exec xvfb-run -a -s "-screen 0 1280x800x24 +extension Composite" \
    dbus-run-session -- "$0" --inside "$@"
fi
shift

helpers=()
stop_helpers() {
  for pid in "${helpers[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${helpers[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_helpers EXIT

openbox --sm-disable >/dev/null 2>&1 &
helpers+=($!)
if [[ "${BRINDLET_COMPOSITOR:-0}" == "1" ]]; then
  xcompmgr >/dev/null 2>&1 &
  helpers+=($!)
fi

# Wait until the window manager owns the screen, so the first windows are managed.
for _ in $(seq 1 50); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
