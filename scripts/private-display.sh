# Sourced by run.sh and the GUI tests' with-display.sh. start_xvfb WORKDIR GEOMETRY starts an
# Xvfb that picks its own free display number (-displayfd) and admits only holders of a fresh
# cookie, adds its pid to the caller's `helpers` array and exports DISPLAY and XAUTHORITY.
start_xvfb() {
  local workdir=$1 geometry=$2
  local auth="$workdir/Xauthority" cookie number=""
  cookie=$(mcookie)
  # The server loads every cookie in the file; the client entry is added once the number is known.
  touch "$auth"
  # Made before the server starts, so the loop below never reads a file not yet opened.
  : >"$workdir/display"
  xauth -q -f "$auth" add :0 . "$cookie"
  Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -screen 0 "$geometry" +extension Composite \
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
