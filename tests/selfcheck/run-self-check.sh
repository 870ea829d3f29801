#!/usr/bin/env bash
# Runs one of the application's own self-checks and judges it by its report, its output and its
# exit status. Meant to run inside tests/gui/with-display.sh.
#
# Usage: run-self-check.sh pass <lines> <app> <folder> <tray host or -> [app arguments...]
#        run-self-check.sh fail <text> <app> <folder> <tray host or -> [app arguments...]
# pass: exit status 0, "<folder>/checks.txt" holds exactly <lines> "PASS: " lines and nothing
#       else, ends with a line feed, and the count line says <lines>.
# fail: exit status 1, exactly one "Brindlet: " line on standard error and it holds <text>, and
#       no report in the folder.
# Optional environment: EXPECT_PNGS (number of PNG files in the folder), EXPECT_STDERR (text
# standard error must hold), EXPECT_DIAGNOSTICS (a diagnostics file to check) with
# EXPECT_VERSION, REPORT_NAME (the report's file name, "checks.txt" unless given),
# EXPECT_PASS_LINES (a file: the "PASS: " lines standard output must hold, exactly and in order),
# NO_COUNT_LINE (a passing run prints no count line), KEEP_OPEN (the application must still run
# after writing its report; it is then ended), TRAY_ARGS (arguments for the tray host),
# APP_PRELOAD (a library loaded into the application only, to break something on purpose).
set -euo pipefail

expect=$1 detail=$2 app=$3 folder=$4 tray=$5
shift 5

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brindlet-selfcheck.XXXXXX")
tray_pid=
cleanup() {
  if [[ -n "$tray_pid" ]]; then
    kill "$tray_pid" 2>/dev/null || true
    wait "$tray_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

problems=0
problem() {
  echo "FAILED: $*" >&2
  problems=$((problems + 1))
}

rm -rf "$folder"
mkdir -p "$(dirname "$folder")"
if [[ -n "${EXPECT_DIAGNOSTICS:-}" ]]; then
  rm -f "$EXPECT_DIAGNOSTICS"
fi
mkdir -p "$scratch/data" "$scratch/config" "$scratch/tmp"
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch/tmp"

if [[ "$tray" != "-" ]]; then
  # shellcheck disable=SC2086 # several words on purpose
  "$tray" ${TRAY_ARGS:-} >"$scratch/tray.log" 2>&1 &
  tray_pid=$!
  for _ in $(seq 1 100); do
    grep -q "tray host ready" "$scratch/tray.log" && break
    sleep 0.1
  done
  if ! grep -q "tray host ready" "$scratch/tray.log"; then
    cat "$scratch/tray.log" >&2
    exit 1
  fi
fi

launch=("$app")
if [[ -n "${APP_PRELOAD:-}" ]]; then
  launch=(env "LD_PRELOAD=$APP_PRELOAD" "$app")
fi

status=0
if [[ -n "${KEEP_OPEN:-}" ]]; then
  # The run must stay up once its report is written: it still runs a second later, then is
  # ended here and counts as exit status 0.
  "${launch[@]}" "$@" >"$scratch/stdout" 2>"$scratch/stderr" &
  app_pid=$!
  report="$folder/${REPORT_NAME:-checks.txt}"
  for _ in $(seq 1 900); do
    [[ -f "$report" ]] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  if kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
  else
    wait "$app_pid" || status=$?
    problem "the application did not stay open (exit status $status)"
  fi
else
  timeout 90 "${launch[@]}" "$@" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
fi
echo "--- standard output"
cat "$scratch/stdout"
echo "--- Brindlet lines of standard error"
grep "^Brindlet" "$scratch/stderr" || true

report="$folder/${REPORT_NAME:-checks.txt}"
if [[ "$expect" == "pass" ]]; then
  [[ "$status" == 0 ]] || problem "exit status $status"
  if [[ ! -f "$report" ]]; then
    problem "no report"
  else
    lines=$(wc -l <"$report")
    passes=$(grep -c '^PASS: ' "$report" || true)
    [[ "$lines" == "$detail" ]] || problem "$lines report lines instead of $detail"
    [[ "$passes" == "$lines" ]] || problem "lines other than PASS lines in the report"
    [[ "$(tail -c 1 "$report" | od -An -c | tr -d ' ')" == '\n' ]] ||
      problem "the report does not end with a line feed"
  fi
  if [[ -n "${NO_COUNT_LINE:-}" ]]; then
    ! grep -q "checks passed: " "$scratch/stdout" || problem "a count line"
  else
    grep -qE "checks passed: ${detail}\$" "$scratch/stdout" || problem "no count line of $detail"
  fi
  if grep -q "^FAIL" "$scratch/stdout" "$scratch/stderr" "$report" 2>/dev/null; then
    problem "a FAIL line"
  fi
else
  [[ "$status" == 1 ]] || problem "exit status $status instead of 1"
  fatal=$(grep -c '^Brindlet: ' "$scratch/stderr" || true)
  [[ "$fatal" == 1 ]] || problem "$fatal \"Brindlet: \" lines instead of one"
  grep '^Brindlet: ' "$scratch/stderr" | grep -qF -- "$detail" ||
    problem "the error line does not hold \"$detail\""
  [[ ! -e "$report" ]] || problem "a report after a failure"
fi

if [[ -n "${EXPECT_PNGS:-}" ]]; then
  pngs=$(find "$folder" -maxdepth 1 -name '*.png' | wc -l)
  [[ "$pngs" == "$EXPECT_PNGS" ]] || problem "$pngs snapshots instead of $EXPECT_PNGS"
fi
if [[ -n "${EXPECT_PASS_LINES:-}" ]]; then
  # Measured figures after "; " (window sizes, which follow the fonts) are not compared.
  without_figures() { sed -E 's/; [A-Za-z]+=[^;]*$/; (figures)/'; }
  diff <(grep '^PASS: ' "$scratch/stdout" | without_figures || true) \
    <(without_figures <"$EXPECT_PASS_LINES") >&2 ||
    problem "the pass lines on standard output differ from $EXPECT_PASS_LINES"
fi
if [[ -n "${EXPECT_STDERR:-}" ]]; then
  grep -qF -- "$EXPECT_STDERR" "$scratch/stderr" || problem "standard error lacks \"$EXPECT_STDERR\""
fi
if [[ -n "${EXPECT_DIAGNOSTICS:-}" ]]; then
  file=$EXPECT_DIAGNOSTICS
  if [[ ! -f "$file" ]]; then
    problem "no diagnostics file"
  else
    echo "--- diagnostics"
    cat "$file"
    echo
    keys=$(grep -c '^  "[A-Za-z]*" : ' "$file" || true)
    [[ "$keys" == 9 ]] || problem "$keys diagnostics keys instead of 9"
    for expected in '"statusVisible" : true' '"statusWindowVisible" : true' \
      '"statusImageLoaded" : true' '"statusOnScreen" : true' '"brandIconLoaded" : true' \
      "\"version\" : \"${EXPECT_VERSION:-}\"" '"bundle" : "\/' '"statusFrame" : "{{'; do
      grep -qF -- "$expected" "$file" || problem "diagnostics lack $expected"
    done
  fi
fi

exit $((problems > 0))
