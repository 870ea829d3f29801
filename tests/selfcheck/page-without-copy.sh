#!/usr/bin/env bash
# Copies the stand-in page and takes out the card's "copy" post, so that a click on a card
# copies nothing. Usage: page-without-copy.sh <page folder> <copy folder>
set -euo pipefail

source=$1 copy=$2
rm -rf "$copy"
mkdir -p "$(dirname "$copy")"
cp -R "$source" "$copy"
sed -i "/Brindlet.post({ type: 'copy', id: down.id });/d" "$copy/fan.js"
if grep -q "type: 'copy', id:" "$copy/fan.js"; then
  echo "the card's copy post is still in $copy/fan.js" >&2
  exit 1
fi
if cmp -s "$source/fan.js" "$copy/fan.js"; then
  echo "no copy post found in $source/fan.js" >&2
  exit 1
fi
