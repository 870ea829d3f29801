#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) and checks the installed layout: the binary
# reached through <prefix>/bin finds resources/ and the recognition module beside its real
# location.
# Usage: install-layout.sh <build dir>
set -euo pipefail

build_dir=$1
stage=$(mktemp -d "${TMPDIR:-/tmp}/brindlet-install-XXXXXX")
trap 'rm -rf "$stage"' EXIT
prefix=/opt/brindlet-test

DESTDIR=$stage cmake --install "$build_dir" --prefix "$prefix" >/dev/null
root=$stage$prefix

fail() {
  echo "install layout: $*" >&2
  exit 1
}

[[ -L $root/bin/brindlet ]] || fail "bin/brindlet is not a link"
real=$(readlink -f "$root/bin/brindlet")
[[ $real == "$root/lib/brindlet/brindlet" ]] || fail "bin/brindlet leads to $real"
[[ -x $real ]] || fail "the binary is not executable"
resources=$(dirname "$real")/resources
for file in NativeUI/index.html NativeUI/menus.json BrandIcon.png; do
  [[ -f $resources/$file ]] || fail "resources/$file is missing beside the binary"
done
# The recognition engine is a module beside the binary, opened on first use: the binary itself
# links none of the engine's libraries.
[[ -f $(dirname "$real")/brindlet-recognition.so ]] || fail "the recognition module is missing"
if readelf -d "$real" | grep NEEDED | grep -q -E 'tesseract|gomp|lept'; then
  fail "the binary links the recognition engine"
fi
readelf -d "$(dirname "$real")/brindlet-recognition.so" | grep NEEDED | grep -q tesseract ||
  fail "the recognition module does not link the engine"
[[ -f $root/share/applications/brindlet.desktop ]] || fail "the desktop entry is missing"
grep -q '^Icon=brindlet$' "$root/share/applications/brindlet.desktop" ||
  fail "the desktop entry names another icon"
[[ -f $root/share/icons/hicolor/256x256/apps/brindlet.png ]] || fail "the icon is missing"
echo "1 passed, 0 failed"
