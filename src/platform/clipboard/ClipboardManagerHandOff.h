#pragma once

// Handing the clipboard to the desktop's clipboard manager at quit, waiting a bounded time. For
// the platform layer only: it names GTK types.
//
// Managers take the clipboard in one of two ways. Those that follow freedesktop.org's protocol
// answer SAVE_TARGETS of the CLIPBOARD_MANAGER selection: they read the listed targets and then
// own the clipboard. Others (xfce4-clipman, and every manager built on the old GNOME settings
// daemon's code) own CLIPBOARD_MANAGER but never answer it: they read the clipboard whenever
// its owner changes, and put back what they read once the owner is gone. Such a manager started
// after our copy never read it, so the hand-off claims the clipboard again first.

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace brindlet {

struct ClipboardHandOff {
  GtkClipboard* clipboard = nullptr;
  // The targets the manager is to keep (all of them on offer through `clipboard`).
  std::vector<GdkAtom> targets;
  // False once the clipboard no longer holds what we wrote.
  std::function<bool()> stillOwned;
  // Claims the clipboard again with the same contents: a new owner change for the managers
  // that read on owner changes.
  std::function<void()> claimAgain;
};

struct HandOffLimits {
  // The whole hand-off: a manager that is slow or never answers cannot hold the quit longer.
  double seconds = 1.5;
  // Nobody asked us for anything for this long: no manager is reading.
  double idleSeconds = 0.5;
  // Every target was read and nothing more was asked for this long: the reading is over (the
  // last reply, in pieces when large, has gone).
  double settleSeconds = 0.2;
};

// Runs the main loop meanwhile, so GTK answers the manager's requests. Nothing waits when no
// manager runs or the clipboard is not ours. True when the manager answered SAVE_TARGETS, took
// the clipboard over, or read every target.
bool handOffToClipboardManager(const ClipboardHandOff& handOff, const HandOffLimits& limits = {});

// The same for what another part of this process put on `clipboard` (WebKit, for a copy made
// inside a page): the targets are asked of GTK, and the clipboard is claimed again for the
// window that holds it.
bool handOffProcessClipboard(GtkClipboard* clipboard, const HandOffLimits& limits = {});

// Gives up `selection` when a window of this process holds it, as the process's end would a
// moment later. GTK's own hand-off as the process exits (a page's copy is marked for it) would
// wait ten seconds for a manager that never answers; with nothing held it has nothing to wait
// for. Never after another client took the selection over.
void releaseProcessSelection(GdkDisplay* display, GdkAtom selection);

}  // namespace brindlet
