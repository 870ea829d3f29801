#!/usr/bin/env bash
# Builds the benchmarks, prints their figures, and ends with one table: figure, Brindlet, bare
# WebKitGTK (or the baseline the figure names), ratio. Nothing is asserted. A section that fails
# is marked FAILED in the table and the others still run.
# Usage: bench/run-benchmarks.sh [build dir] [writes] [ocr] [startup] [rest] [motion] [reveals]
#          [state] [images] [floats] [large] [posts] [quit] [popup] [pictures]
#   (no section named: all of them). A build dir that is already configured is used as it is
#   (only the benchmark targets are built in it); without one, build-bench in the source tree
#   (RelWithDebInfo). The display sections run under tests/gui/with-display.sh (private Xvfb,
#   session bus, openbox).
# Environment: OCR_RUNS (recognition runs per figure, 5), RUNS (start-up launches per program,
# 10), LAUNCHES (launches per program for the rest, motion and reveals figures, 3), SETTLE
# (seconds after "ready" before measuring, 10), IDLE (seconds of each rest measurement, 120),
# MOTION (seconds of each pointer scene, 15), MOTION_RATE (pointer positions a second, 120),
# AFTER (seconds of each period measured around the reveals, 30), WRITES (note file writes per
# figure, 1000), REPEATS (state pushes, 25), IMAGE_RUNS (repeats of each image figure, 7),
# LARGE_RUNS (copies of the 88 MB picture, 3), QUIT_RUNS (quits of each kind, 3), OPENINGS
# (popup openings timed, 10), PICTURE_RUNS (turns of the thirty copied photos, 3),
# PICTURE_SIZE (their width and height, "4000 3000").
# Start-up, rest, motion and reveals measure the application as users start it: the probe runs
# the application's own entry point (what main() runs) and only watches for "ready". The
# programs take turns launch after launch; each figure is min / median / max over the launches,
# and the table holds the median. Wake-ups are the times a thread went to sleep and was woken,
# counted by perf on every thread of each process, threads born during the measurement
# included (needs perf and root). The main process and WebKit's processes (web, network) have
# rows of their own: WebKit's periodic work (garbage collection, its checks that a hidden page
# still answers, about 20, 60 and 140 s after launch or after a hide) lands in the latter, and
# the rest period (IDLE) is long enough to hold it. Memory is USS (pages no other process
# maps) beside PSS (which shares library pages with every other WebKit program running). The X
# server's CPU time is a row of its own (same period, same run), since our requests are paid
# for there. The large section's copy and drop rows watch the real binary (build/bin/brindlet)
# from outside: its note files, its resident memory, and how long its main loop takes to answer
# a D-Bus call.
set -uo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Each section prints its figures and "TABLE|figure|Brindlet|baseline" lines for the summary;
# a new section is added at the end of this list and of the case below.
all_sections=(writes ocr startup rest motion reveals state images floats large posts quit popup
  pictures)

# Runs one program of a section; a failure (or a program still running after PART_TIMEOUT
# seconds, 5400) is reported and marked in the table, and the section goes on with its next
# program.
run_part() {
  local name=$1
  shift
  timeout -k 30 "${PART_TIMEOUT:-5400}" "$@"
  local status=$?
  if ((status != 0)); then
    echo "FAILED: $name (exit status $status)"
    echo "TABLE|$name|FAILED|-"
  fi
}

if [[ "${1:-}" == "--inside" ]]; then
  shift
  bench_dir=$1
  shift
  ui_root=$bench_dir/resources/NativeUI
  probe=$bench_dir/brindlet_probe
  bare=$bench_dir/bare_webview_probe
  binary=$bench_dir/../bin/brindlet
  launches=${LAUNCHES:-3}
  for section in "$@"; do
    case $section in
      startup)
        echo "== Start-up: process spawn to the fan page's \"ready\""
        echo "   hidden: fan closed / window never shown; shown: fan open / window shown"
        run_part "start-up" "$bench_dir/launch_bench" startup "${RUNS:-10}" \
          "brindlet:hidden=$probe --exit-at-ready --ui-root $ui_root" \
          "bare:hidden=$bare --exit-at-ready --hidden $ui_root/index.html" \
          "brindlet:shown=$probe --exit-at-ready --pin-at-ready --ui-root $ui_root" \
          "bare:shown=$bare --exit-at-ready $ui_root/index.html"
        ;;
      rest)
        echo "== At rest, $launches launches each: memory ${SETTLE:-10} s after \"ready\"," \
          "then CPU and wake-ups over ${IDLE:-120} s"
        echo "   hidden: fan closed / window never shown; shown: fan pinned open / window shown"
        run_part "at rest" "$bench_dir/launch_bench" rest "$launches" "${SETTLE:-10}" \
          "${IDLE:-120}" \
          "brindlet:hidden=$probe --ui-root $ui_root" \
          "bare:hidden=$bare --hidden $ui_root/index.html" \
          "brindlet:shown=$probe --pin-at-ready --ui-root $ui_root" \
          "bare:shown=$bare $ui_root/index.html"
        ;;
      motion)
        echo "== Pointer in motion, $launches launches each: XTest positions at" \
          "${MOTION_RATE:-120} Hz for ${MOTION:-15} s per scene (mid-screen; a drag with the" \
          "left button held; the band 4 pixels under the top edge), fan closed / window never" \
          "shown"
        run_part "pointer in motion" "$bench_dir/launch_bench" motion "$launches" \
          "${SETTLE:-10}" "${MOTION:-15}" "${MOTION_RATE:-120}" \
          "brindlet:fan closed=$probe --ui-root $ui_root" \
          "bare:fan closed=$bare --hidden $ui_root/index.html"
        ;;
      reveals)
        echo "== Three reveals, $launches launches each: ${AFTER:-30} s at rest, then the fan" \
          "revealed from the top edge and closed three times (the bare window shown and hidden)," \
          "then twice ${AFTER:-30} s at rest"
        run_part "three reveals" "$bench_dir/launch_bench" reveals "$launches" "${SETTLE:-10}" \
          "${AFTER:-30}" \
          "brindlet:fan revealed / window shown=$probe --ui-root $ui_root" \
          "bare:fan revealed / window shown=$bare --hidden $ui_root/index.html"
        ;;
      state)
        echo "== State push"
        run_part "state push" "$bench_dir/state_push_bench" "$ui_root" "${REPEATS:-25}"
        ;;
      images)
        echo "== Images: thumbnails and clipboard intake"
        run_part "images" "$bench_dir/image_intake_bench" "${IMAGE_RUNS:-7}"
        run_part "images: 88 MB copy" "$bench_dir/picture_copy_bench" "$probe" "$ui_root" \
          "${IMAGE_RUNS:-7}"
        ;;
      floats)
        echo "== Floating notes"
        run_part "floating notes" "$bench_dir/float_bench" "$ui_root"
        ;;
      large)
        echo "== Large inputs: copied pictures (88 MB, 16000x16000) and a drop of eight photos," \
          "the real binary watched from outside; a 16000x16000 hand-off"
        run_part "large: copy" "$bench_dir/large_inputs_bench" copy "$binary" "${LARGE_RUNS:-3}"
        run_part "large: drop" "$bench_dir/large_inputs_bench" drop "$binary" \
          "$bench_dir/../bin/brindlet-dragsource"
        run_part "large: long type list" "$bench_dir/large_inputs_bench" types "$binary" \
          "$bench_dir/../bin/brindlet-xdndsource"
        run_part "large: hand-off" "$bench_dir/large_inputs_bench" handoff "$ui_root"
        run_part "large: ready" "$bench_dir/large_inputs_bench" ready "$ui_root" "$probe" \
          "${RUNS:-10}"
        ;;
      posts)
        echo "== Page posts: five of 10 MB, twenty just under 1 MiB, bursts of 1000 \"openUrl\""
        run_part "page posts" "$bench_dir/page_posts_bench" "$ui_root"
        ;;
      quit)
        echo "== Quit: SIGTERM to the real binary's end, with and without xfce4-clipman" \
          "(started after the copy), owning nothing or a collected line"
        run_part "quit" "$source_dir/bench/quit_bench.sh" "$binary" \
          "$bench_dir/../tests/gui/selection_test_client" "${QUIT_RUNS:-3}"
        ;;
      popup)
        echo "== Status popup: the real binary beside our StatusNotifierItem tray, watched from" \
          "outside; a click on the item through XTest to the popup's rows on the screen, and" \
          "2000 Activate calls sent without waiting. No baseline: the floor is the tray's own" \
          "way from the click to the item's Activate call"
        run_part "popup" "$bench_dir/popup_bench" "$binary" "$bench_dir/../bin/brindlet-snitray" \
          "${OPENINGS:-10}"
        ;;
      pictures)
        echo "== Thirty picture notes: photos copied one after another into the real binary," \
          "its web process's private memory watched from outside, against a bare WebKitGTK" \
          "view of the same page handed the same thirty thumbnails in one message"
        # shellcheck disable=SC2086 # width and height, two words
        run_part "pictures" "$bench_dir/picture_memory_bench" "$binary" "$bare" "$ui_root" \
          "${PICTURE_RUNS:-3}" "${SETTLE:-10}" ${PICTURE_SIZE:-4000 3000}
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

# A configured build is the caller's: its type and options stay as they are.
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
if ! cmake --build "$build_dir" -j"$(nproc)" --target brindlet note_file_writes_bench ocr_bench \
  launch_bench bare_webview_probe brindlet_probe state_push_bench bench_resources \
  image_intake_bench float_bench large_inputs_bench page_posts_bench picture_copy_bench \
  popup_bench picture_memory_bench brindlet-dragsource selection_test_client brindlet-snitray \
  >/dev/null; then
  echo "The benchmarks did not build in $build_dir" >&2
  exit 1
fi

output=$(mktemp)
trap 'rm -f "$output"' EXIT
{
  echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"\
    "$(free -m | awk '/Mem:/ {print $2}') MiB RAM, kernel $(uname -r)"
  echo "WebKitGTK $(pkg-config --modversion webkit2gtk-4.1), GTK $(pkg-config --modversion gtk+-3.0)," \
    "commit ${BENCH_COMMIT:-$(git -C "$source_dir" rev-parse --short HEAD 2>/dev/null || echo unknown)}," \
    "build $build_dir (${build_type:-no build type})"
  echo

  display_sections=()
  for section in "${sections[@]}"; do
    if [[ $section == writes ]]; then
      echo "== Note store: file writes"
      run_part "note store" "$build_dir/bench/note_file_writes_bench" "${WRITES:-1000}"
      echo
    elif [[ $section == ocr ]]; then
      echo "== Text recognition"
      run_part "text recognition" "$build_dir/bench/ocr_bench" "${OCR_RUNS:-5}"
      echo
    else
      display_sections+=("$section")
    fi
  done
  if [[ ${#display_sections[@]} -gt 0 ]]; then
    # Drops the helpers' own chatter (dbus-daemon, the accessibility registry) from stderr.
    if ! "$source_dir/tests/gui/with-display.sh" "$0" --inside "$build_dir/bench" \
      "${display_sections[@]}" 2> >(grep -v -E 'dbus-daemon|SpiRegistry' >&2); then
      echo "FAILED: the private display"
      echo "TABLE|the private display|FAILED|-"
    fi
  fi
} | tee "$output" | grep -v '^TABLE|'

echo
echo "== Summary (ratio: Brindlet / baseline; the baseline is a bare WebKitGTK window unless named)"
awk -F'|' '/^TABLE\|/ {
    # A negative figure or "not measured" was not measured: no ratio is built on it.
    numeric = ($3 ~ /^[0-9.]+$/) && ($4 ~ /^[0-9.]+$/) && ($4 + 0 != 0)
    ratio = numeric ? sprintf("%.2f", $3 / $4) : "-"
    rows[++n] = $2; a[n] = $3; b[n] = $4; r[n] = ratio
    if (length($2) > width) width = length($2)
  }
  END {
    printf "%-*s | %12s | %15s | %6s\n", width, "figure", "Brindlet", "bare WebKitGTK", "ratio"
    for (i = 1; i <= n; i++) printf "%-*s | %12s | %15s | %6s\n", width, rows[i], a[i], b[i], r[i]
  }' "$output"
