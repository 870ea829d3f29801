# Sourced by run.sh and the GUI tests' with-display.sh. start_xvfb WORKDIR GEOMETRY starts an
# Xvfb that picks its own free display number (-displayfd) and admits only holders of a fresh
# cookie, adds its pid to the caller's `helpers` array and exports DISPLAY and XAUTHORITY.
# start_window_manager LOG starts openbox on it and returns once openbox manages the screen.
start_xvfb() {
  local workdir=$1 geometry=$2
  local auth="$workdir/Xauthority" cookie number=""
  cookie=$(mcookie)
  # The server loads every cookie in the file; the client entry is added once the number is known.
  touch "$auth"
  # Made before the server starts, so the loop below never reads a file not yet opened.
  : >"$workdir/display"
  xauth -q -f "$auth" add :0 . "$cookie"
  # -noreset: by default the server resets when its last client leaves, and a client connecting
  # meanwhile (the window manager, while a probe of ours disconnects) is turned away.
  Xvfb -noreset -displayfd 3 -auth "$auth" -nolisten tcp -screen 0 "$geometry" +extension Composite \
    3>>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
  helpers+=($!)
  for _ in $(seq 1 100); do
    number=$(tr -dc '0-9' <"$workdir/display")
    [ -n "$number" ] && break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    return 1
  fi
  xauth -q -f "$auth" add ":$number" . "$cookie"
  export DISPLAY=":$number" XAUTHORITY="$auth"
}

# A window manager that could not connect exits at once; start it again rather than let the
# caller run without one (no focus, no _NET_ACTIVE_WINDOW). Fails after five attempts.
start_window_manager() {
  local log=$1 pid
  for _ in 1 2 3 4 5; do
    openbox --sm-disable >>"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        helpers+=("$pid")
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "The window manager did not start on $DISPLAY:" >&2
  cat "$log" >&2
  return 1
}
