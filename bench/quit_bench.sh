#!/usr/bin/env bash
# How long the real binary takes to quit, watched from outside: from SIGTERM (the same steps as
# "Quit") to the process's end, with and without a clipboard manager, owning nothing or a line
# collected with the text shortcut (which puts it on the clipboard). xfce4-clipman starts after
# the copy, so it takes the clipboard only through the hand-off; whether the line is still on
# the clipboard afterwards is printed beside each time. Runs on the display it is given.
# Usage: quit_bench.sh BINARY SELECTION_CLIENT RUNS
set -uo pipefail
binary=$1
client=$2
runs=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brindlet-quit-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
# The manager's settings service, started by the session bus, keeps to the scratch folders too.
dbus-update-activation-environment XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }

# One quit; prints its seconds and whether the line survived it.
quit_once() {
  local manager=$1 copy=$2 line="quit bench line $RANDOM" app sel="" mgr=""
  "$binary" 2>/dev/null &
  app=$!
  sleep 4
  if [[ $copy == line ]]; then
    "$client" --text "$line" >/dev/null 2>&1 &
    sel=$!
    sleep 2
    for _ in 1 2 3 4 5; do
      xdotool key ctrl+alt+t
      sleep 1
      [[ $(clipboard) == "$line" ]] && break
    done
  fi
  if [[ $manager == xfce4-clipman ]]; then
    xfce4-clipman >/dev/null 2>&1 &
    mgr=$!
    sleep 2
  fi
  local start end kept=-
  start=$(date +%s.%N)
  kill -TERM "$app"
  wait "$app"
  end=$(date +%s.%N)
  if [[ $copy == line ]]; then
    sleep 0.5
    kept=no
    [[ $(clipboard) == "$line" ]] && kept=yes
  fi
  [[ -n $sel ]] && kill "$sel" 2>/dev/null
  [[ -n $mgr ]] && { kill "$mgr" 2>/dev/null; wait "$mgr" 2>/dev/null; }
  wait 2>/dev/null
  printf "%.2f %s\n" "$(echo "$end - $start" | bc)" "$kept"
}

for scene in "none nothing" "none line" "xfce4-clipman nothing" "xfce4-clipman line"; do
  read -r manager copy <<<"$scene"
  if [[ $manager == xfce4-clipman ]] && ! command -v xfce4-clipman >/dev/null; then
    echo "TABLE|quit, $manager, owning $copy (s)|not installed|-"
    continue
  fi
  times=()
  kept=()
  for _ in $(seq 1 "$runs"); do
    read -r seconds survived <<<"$(quit_once "$manager" "$copy")"
    times+=("$seconds")
    kept+=("$survived")
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
  echo "quit with manager $manager, owning $copy: $(echo "$sorted" | tr '\n' ' ')s;" \
    "line kept: ${kept[*]}"
  echo "TABLE|quit, manager $manager, owning $copy (s)|$median|-"
done
