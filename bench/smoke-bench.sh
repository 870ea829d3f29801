#!/usr/bin/env bash
# The end-to-end scenario's wall time and the peak total PSS of the application and its web
# processes during it, median of several runs, each on a private display with the tray host.
# Usage: bench/smoke-bench.sh [build dir (default build)] [runs (default 3)]
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [[ "${1:-}" == "--inside" ]]; then
  app=$2 tray=$3 folder=$4
  "$tray" >"$folder/tray.log" 2>&1 &
  tray_pid=$!
  for _ in $(seq 100); do
    grep -q "tray host ready" "$folder/tray.log" && break
    sleep 0.1
  done
  start=$(date +%s.%N)
  "$app" --smoke-test "$folder/out" >"$folder/stdout" 2>"$folder/stderr" &
  app_pid=$!
  peak=0
  # PSS of the application and every process below it (the web and network processes).
  family() {
    local pids=$1 frontier=$1 next
    while [[ -n "$frontier" ]]; do
      next=$(for p in $frontier; do cat "/proc/$p/task/"*/children 2>/dev/null; done | xargs)
      pids="$pids $next"
      frontier=$next
    done
    echo "$pids"
  }
  while kill -0 "$app_pid" 2>/dev/null; do
    total=0
    for p in $(family "$app_pid"); do
      kb=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      total=$((total + ${kb:-0}))
    done
    ((total > peak)) && peak=$total
    sleep 0.2
  done
  wait "$app_pid" && status=0 || status=$?
  end=$(date +%s.%N)
  kill "$tray_pid" 2>/dev/null || true
  wait "$tray_pid" 2>/dev/null || true
  passes=$(grep -c '^PASS: ' "$folder/out/macos-smoke.txt" 2>/dev/null || echo 0)
  echo "RUN $(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}') $peak $status $passes"
  exit 0
fi

build_dir=${1:-build}
[[ "$build_dir" = /* ]] || build_dir=$source_dir/$build_dir
runs=${2:-3}
cmake --build "$build_dir" -j"$(nproc)" --target brindlet brindlet-trayhost >/dev/null

walls=() peaks=()
for i in $(seq "$runs"); do
  folder=$(mktemp -d "${TMPDIR:-/tmp}/brindlet-smoke-bench.XXXXXX")
  line=$(BRINDLET_COMPOSITOR=1 "$source_dir/tests/gui/with-display.sh" "$0" --inside \
    "$build_dir/bin/brindlet" "$(find "$build_dir" -name brindlet-trayhost -type f -perm -u+x | head -1)" \
    "$folder" 2>/dev/null | grep '^RUN ')
  read -r _ wall peak status passes <<<"$line"
  printf 'run %d: %.1f s, peak total PSS %.1f MiB, exit %s, %s PASS lines\n' \
    "$i" "$wall" "$(awk -v k="$peak" 'BEGIN {print k / 1024}')" "$status" "$passes"
  walls+=("$wall")
  peaks+=("$peak")
  rm -rf "$folder"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf 'median of %d: wall %.1f s, peak total PSS %.1f MiB\n' "$runs" "$(median "${walls[@]}")" \
  "$(awk -v k="$(median "${peaks[@]}")" 'BEGIN {print k / 1024}')"
