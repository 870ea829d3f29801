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

auth="$workdir/Xauthority"
cookie=$(mcookie)
touch "$auth"
xauth -q -f "$auth" add :0 . "$cookie"
Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -screen 0 1280x800x24 +extension Composite \
  3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
helpers+=($!)
number=""
for _ in $(seq 1 100); do
  number=$(tr -dc '0-9' <"$workdir/display")
  [ -n "$number" ] && break
  sleep 0.1
done
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$number" . "$cookie"
export DISPLAY=":$number" XAUTHORITY="$auth"
# Our windows stay off the accessibility bus unless a test starts a client that joins it: a
# bus launched for every test would only slow the start of each GTK program.
export NO_AT_BRIDGE=1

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
