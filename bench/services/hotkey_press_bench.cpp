// Global shortcut latency: from a key press typed by another client (XTest) to our action
// callback, through the X server, GDK's event filter and the HotKeys service.
// Usage (needs a display): tests/gui/with-display.sh build/bench/hotkey_press_bench [presses]

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HotKeys.h"
#include "Median.h"

using namespace brindlet;

namespace {

void press(Display* display, KeySym keysym, bool down) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
}

// Runs the main loop until done() holds or the deadline passes.
template <typename Done>
bool iterateUntil(Done done, gint64 timeoutUs) {
  const gint64 deadline = g_get_monotonic_time() + timeoutUs;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) {
      return false;
    }
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "hotkey_press_bench needs a display\n");
    return 1;
  }
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) {
    std::fprintf(stderr, "cannot open a second connection\n");
    return 1;
  }

  gint64 calledAt = 0;
  std::uint32_t calledWith = 0;
  HotKeys hotkeys({.action =
                       [&](std::uint32_t id) {
                         calledAt = g_get_monotonic_time();
                         calledWith = id;
                       },
                   .onUnavailable = {}});
  AppPreferences prefs;  // ⌃⌥T and ⌃⌥Space
  hotkeys.apply(prefs);

  std::vector<double> latenciesMs;
  for (int i = 0; i < presses; ++i) {
    press(other, XK_Control_L, true);
    press(other, XK_Alt_L, true);
    XSync(other, False);
    iterateUntil([] { return false; }, 20000);  // let the modifier presses settle
    calledAt = 0;
    const gint64 sentAt = g_get_monotonic_time();
    press(other, XK_t, true);
    XFlush(other);
    const bool called = iterateUntil([&] { return calledAt != 0; }, 2000000);
    press(other, XK_t, false);
    press(other, XK_Alt_L, false);
    press(other, XK_Control_L, false);
    XSync(other, False);
    if (!called || calledWith != HotKeys::textShortcutId) {
      std::fprintf(stderr, "press %d: the action did not run\n", i + 1);
      return 1;
    }
    latenciesMs.push_back(double(calledAt - sentAt) / 1000.0);
    iterateUntil([] { return false; }, 20000);
  }
  const auto [best, worst] = std::ranges::minmax(latenciesMs);
  std::printf(
      "hot-key press -> action (%zu presses): median %.3f ms, worst %.3f ms, best %.3f ms\n",
      latenciesMs.size(), brindlet::testing::median(latenciesMs), worst, best);
  XCloseDisplay(other);
  return 0;
}
