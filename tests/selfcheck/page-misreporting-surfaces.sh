#!/usr/bin/env bash
# Copies the stand-in page and makes its "surfaces" report every card 10 points wider and taller
# than it draws it. Usage: page-misreporting-surfaces.sh <page folder> <copy folder>
set -euo pipefail

source=$1 copy=$2
rm -rf "$copy"
mkdir -p "$(dirname "$copy")"
cp -R "$source" "$copy"
sed -i -e 's/width: round(card.width), height: round(card.height),/width: round(card.width + 10), height: round(card.height + 10),/' \
  "$copy/fan-surfaces.js"
if cmp -s "$source/fan-surfaces.js" "$copy/fan-surfaces.js"; then
  echo "no card size found in $source/fan-surfaces.js" >&2
  exit 1
fi
