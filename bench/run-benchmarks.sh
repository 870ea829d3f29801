#!/usr/bin/env bash
# Builds the benchmarks and prints their figures. Nothing is asserted.
# Usage: bench/run-benchmarks.sh [build dir] [store] [ocr] [startup] [rest] [state] [images] [floats]
#   (no section named: all of them). The display sections run under tests/gui/with-display.sh
#   (private Xvfb, session bus, openbox).
# Environment: OCR_RUNS (recognition runs per figure, 5), RUNS (start-up launches per program, 10), SETTLE (seconds at rest before
# memory is read, 10), IDLE (seconds of the idle measurement, 60), REPEATS (state pushes, 25),
# IMAGE_RUNS (repeats of each image figure, 7).
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [[ "${1:-}" == "--inside" ]]; then
  shift
  bench_dir=$1
  shift
  ui_root=$bench_dir/resources/NativeUI
  for section in "$@"; do
    case $section in
      startup)
        echo "== Start-up: process spawn to the fan page's \"ready\""
        "$bench_dir/launch_bench" startup "${RUNS:-10}" \
          "brindlet-testing=$bench_dir/brindlet_probe --exit-at-ready --ui-root $ui_root --smoke-test {home}/smoke" \
          "brindlet-normal=$bench_dir/brindlet_probe --exit-at-ready --ui-root $ui_root" \
          "bare-webkit=$bench_dir/bare_webview_probe --exit-at-ready $ui_root/index.html"
        ;;
      rest)
        echo "== At rest: memory after ${SETTLE:-10} s, then CPU and wake-ups over ${IDLE:-60} s"
        echo "   brindlet-normal: outside testing mode, fan closed; bare-webkit-hidden: window never shown"
        "$bench_dir/launch_bench" rest "${SETTLE:-10}" "${IDLE:-60}" \
          "brindlet-normal=$bench_dir/brindlet_probe --ui-root $ui_root" \
          "bare-webkit=$bench_dir/bare_webview_probe $ui_root/index.html" \
          "bare-webkit-hidden=$bench_dir/bare_webview_probe --hidden $ui_root/index.html"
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
    esac
    echo
  done
  exit 0
fi

build_dir=$source_dir/build-bench
if [[ $# -gt 0 && "$1" != store && "$1" != ocr && "$1" != startup && "$1" != rest &&
      "$1" != state && "$1" != images && "$1" != floats ]]; then
  build_dir=$1
  shift
fi
sections=("$@")
if [[ ${#sections[@]} -eq 0 ]]; then
  sections=(store ocr startup rest state images)
        ;;
  sections=(store ocr startup rest state floats)
fi

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLET_WERROR=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target store_bench ocr_bench launch_bench bare_webview_probe \
  brindlet_probe state_push_bench bench_resources image_intake_bench float_bench >/dev/null

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"\
  "$(free -m | awk '/Mem:/ {print $2}') MiB RAM, kernel $(uname -r)"
echo "WebKitGTK $(pkg-config --modversion webkit2gtk-4.1), GTK $(pkg-config --modversion gtk+-3.0)," \
  "commit ${BENCH_COMMIT:-$(git -C "$source_dir" rev-parse --short HEAD 2>/dev/null || echo unknown)}"
echo

display_sections=()
for section in "${sections[@]}"; do
  if [[ $section == store ]]; then
    echo "== Note store"
    "$build_dir/bench/store_bench"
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
