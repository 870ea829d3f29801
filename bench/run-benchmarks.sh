#!/usr/bin/env bash
# Builds the benchmarks, prints their figures, and ends with one table: figure, Brindlet, bare
# WebKitGTK (or the named baseline), ratio. Nothing is asserted.
# Usage: bench/run-benchmarks.sh [build dir] [writes] [ocr] [startup] [rest] [motion] [state]
#          [images] [floats] [large] [posts]
#   (no section named: all of them). The display sections run under tests/gui/with-display.sh
#   (private Xvfb, session bus, openbox).
# Environment: OCR_RUNS (recognition runs per figure, 5), RUNS (start-up launches per program,
# 10), LAUNCHES (launches per program for the rest and motion figures, 5), SETTLE (seconds
# after "ready" before measuring, 10), IDLE (seconds of each rest measurement, 20), MOTION
# (seconds of each pointer scene, 15), MOTION_RATE (pointer positions a second, 120), WRITES
# (note file writes per figure, 1000), REPEATS (state pushes, 25), IMAGE_RUNS (repeats of each
# image figure, 7), LARGE_RUNS (copies of the 88 MB picture, 3).
# Start-up, rest and motion measure the application as users start it: the probe runs the
# application's own entry point (what main() runs) and only watches for "ready". The programs
# take turns launch after launch; each figure is min / median / max over the launches, and the
# table holds the median. Wake-ups are the times a thread went to sleep and was woken, counted
# by perf on every thread of each process, threads born during the measurement included
# (needs perf and root). CPU and wake-ups of "all processes" are the program's and those of
# the processes it started; the X server's CPU time is a row of its own (same period, same
# run), since our requests are paid for there.
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Each section prints its figures and "TABLE|figure|Brindlet|baseline" lines for the summary;
# a new section is added at the end of this list and of the case below.
all_sections=(writes ocr startup rest motion state images floats large posts)

if [[ "${1:-}" == "--inside" ]]; then
  shift
  bench_dir=$1
  shift
  ui_root=$bench_dir/resources/NativeUI
  probe=$bench_dir/brindlet_probe
  bare=$bench_dir/bare_webview_probe
  for section in "$@"; do
    case $section in
      startup)
        echo "== Start-up: process spawn to the fan page's \"ready\""
        echo "   hidden: fan closed / window never shown; shown: fan open / window shown"
        "$bench_dir/launch_bench" startup "${RUNS:-10}" \
          "brindlet:hidden=$probe --exit-at-ready --ui-root $ui_root" \
          "bare:hidden=$bare --exit-at-ready --hidden $ui_root/index.html" \
          "brindlet:shown=$probe --exit-at-ready --pin-at-ready --ui-root $ui_root" \
          "bare:shown=$bare --exit-at-ready $ui_root/index.html"
        ;;
      rest)
        echo "== At rest, ${LAUNCHES:-5} launches each: memory ${SETTLE:-10} s after \"ready\"," \
          "then CPU and wake-ups over ${IDLE:-20} s"
        echo "   hidden: fan closed / window never shown; shown: fan pinned open / window shown"
        "$bench_dir/launch_bench" rest "${LAUNCHES:-5}" "${SETTLE:-10}" "${IDLE:-20}" \
          "brindlet:hidden=$probe --ui-root $ui_root" \
          "bare:hidden=$bare --hidden $ui_root/index.html" \
          "brindlet:shown=$probe --pin-at-ready --ui-root $ui_root" \
          "bare:shown=$bare $ui_root/index.html"
        ;;
      motion)
        echo "== Pointer in motion, ${LAUNCHES:-5} launches each: XTest positions at" \
          "${MOTION_RATE:-120} Hz for ${MOTION:-15} s per scene (mid-screen; a drag with the" \
          "left button held; the band under the top edge), fan closed / window never shown"
        "$bench_dir/launch_bench" motion "${LAUNCHES:-5}" "${SETTLE:-10}" "${MOTION:-15}" \
          "${MOTION_RATE:-120}" \
          "brindlet:fan closed=$probe --ui-root $ui_root" \
          "bare:fan closed=$bare --hidden $ui_root/index.html"
        ;;
      state)
        echo "== State push"
        "$bench_dir/state_push_bench" "$ui_root" "${REPEATS:-25}"
        ;;
      images)
        echo "== Images: thumbnails and clipboard intake"
        "$bench_dir/image_intake_bench" "${IMAGE_RUNS:-7}"
        ;;
      floats)
        echo "== Floating notes"
        "$bench_dir/float_bench" "$ui_root"
        ;;
      large)
        echo "== Large inputs: an 88 MB copied picture, a drop of eight photos, a 16000x16000 hand-off"
        "$bench_dir/large_inputs_bench" copy "$ui_root" "${LARGE_RUNS:-3}"
        "$bench_dir/large_inputs_bench" drop "$ui_root" "$bench_dir/../bin/brindlet-dragsource"
        "$bench_dir/large_inputs_bench" handoff "$ui_root"
        "$bench_dir/large_inputs_bench" ready "$ui_root" "$probe" "${RUNS:-10}"
        ;;
      posts)
        echo "== Page posts: five of 10 MB, bursts of 1000 \"openUrl\""
        "$bench_dir/page_posts_bench" "$ui_root"
        ;;
    esac
    echo
  done
  exit 0
fi

build_dir=$source_dir/build-bench
if [[ $# -gt 0 && " ${all_sections[*]} " != *" $1 "* ]]; then
  mkdir -p "$1"
  build_dir=$(cd "$1" && pwd)
  shift
fi
sections=("$@")
if [[ ${#sections[@]} -eq 0 ]]; then
  sections=("${all_sections[@]}")
fi

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLET_WERROR=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target note_file_writes_bench ocr_bench launch_bench \
  bare_webview_probe brindlet_probe state_push_bench bench_resources image_intake_bench \
  float_bench large_inputs_bench page_posts_bench brindlet-dragsource >/dev/null

output=$(mktemp)
trap 'rm -f "$output"' EXIT
{
  echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"\
    "$(free -m | awk '/Mem:/ {print $2}') MiB RAM, kernel $(uname -r)"
  echo "WebKitGTK $(pkg-config --modversion webkit2gtk-4.1), GTK $(pkg-config --modversion gtk+-3.0)," \
    "commit ${BENCH_COMMIT:-$(git -C "$source_dir" rev-parse --short HEAD 2>/dev/null || echo unknown)}"
  echo

  display_sections=()
  for section in "${sections[@]}"; do
    if [[ $section == writes ]]; then
      echo "== Note store: file writes"
      "$build_dir/bench/note_file_writes_bench" "${WRITES:-1000}"
      echo
    elif [[ $section == ocr ]]; then
      echo "== Text recognition"
      "$build_dir/bench/ocr_bench" "${OCR_RUNS:-5}"
      echo
    else
      display_sections+=("$section")
    fi
  done
  if [[ ${#display_sections[@]} -gt 0 ]]; then
    # Drops the helpers' own chatter (dbus-daemon, the accessibility registry) from stderr.
    "$source_dir/tests/gui/with-display.sh" "$0" --inside "$build_dir/bench" \
      "${display_sections[@]}" 2> >(grep -v -E 'dbus-daemon|SpiRegistry' >&2) |
      { grep -v -E 'dbus-daemon|SpiRegistry' || true; }
  fi
} | tee "$output" | grep -v '^TABLE|'

echo
echo "== Summary (ratio: Brindlet / baseline; the baseline is a bare WebKitGTK window unless named)"
awk -F'|' '/^TABLE\|/ {
    ratio = ($4 == "-" || $4 + 0 == 0) ? "-" : sprintf("%.2f", $3 / $4)
    rows[++n] = $2; a[n] = $3; b[n] = $4; r[n] = ratio
    if (length($2) > width) width = length($2)
  }
  END {
    printf "%-*s | %12s | %15s | %6s\n", width, "figure", "Brindlet", "bare WebKitGTK", "ratio"
    for (i = 1; i <= n; i++) printf "%-*s | %12s | %15s | %6s\n", width, rows[i], a[i], b[i], r[i]
  }' "$output"
