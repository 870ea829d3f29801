#!/usr/bin/env bash
# Puts a copy of the application (its binary and resources) into a folder, with its desktop entry
# changed in one way, so that the Dock-menu check meets a broken taskbar menu.
# Usage: entry-changed-copy.sh <binary> <copy folder> without-action|without-translation|wrong-command
set -euo pipefail

binary=$1 copy=$2 change=$3
rm -rf "$copy"
mkdir -p "$copy"
# A hard link where it can be one: the binary is large.
ln "$binary" "$copy/brindlet" 2>/dev/null || cp "$binary" "$copy/brindlet"
cp -R "$(dirname "$binary")/resources" "$copy/resources"
entry=$copy/resources/brindlet.desktop
case "$change" in
  without-action) sed -i 's/^Actions=show-notes;settings;collect-images;pin-notes;$/Actions=show-notes;settings;collect-images;/' "$entry" ;;
  without-translation) sed -i '/^Name\[ja\]=/d' "$entry" ;;
  wrong-command) sed -i 's/^Exec=brindlet --action pin-notes$/Exec=brindlet --action show-notes/' "$entry" ;;
  *) echo "unknown change $change" >&2; exit 1 ;;
esac
if cmp -s "$(dirname "$binary")/resources/brindlet.desktop" "$entry"; then
  echo "the desktop entry did not change ($change)" >&2
  exit 1
fi
