// The status popup of the real binary (outside testing mode) beside our StatusNotifierItem tray,
// watched from outside:
//   openings: a left click on the tray's item through XTest, then the popup's window read
//             without pause until it reaches the screen and until its rows are drawn (pixels
//             off the plain material); a frame that showed the material alone counts as empty.
//   flood:    2000 Activate calls sent to the item without waiting, while another connection
//             asks the main loop a D-Bus call back to back: the longest answer, and the open
//             descriptors before and after.
// Usage: popup_bench <brindlet binary> <brindlet-snitray> [openings]

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Median.h"
#include "PopupOnScreen.h"
#include "TrayGeometry.h"
#include "support/RunningBinary.h"
#include "support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using brindlet::bench::BusConnection;
using brindlet::bench::MainLoopPinger;
using brindlet::bench::RunningBinary;

// Milliseconds since `start`, with fractions kept, on the steady clock, so a change of the system
// time cannot bend a measurement.
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The argument is in seconds and is cut down to whole milliseconds: 0.05 waits 50 ms, while
// anything under 0.001 does not wait at all.
void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
}

// Counts the entries of /proc/<pid>/fd. Errors go into `error` instead of being thrown, so a
// process that has gone, or whose folder cannot be read, gives 0.
int openDescriptors(pid_t pid) {
  std::error_code error;
  int count = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

// Opens a private connection rather than the shared one g_bus_get_sync would hand out. The caller
// owns the reference; main releases it at the end of its block.
GDBusConnection* sessionBus() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // The message bus flag makes GDBus say Hello to the bus, without which the connection has no
  // name there and its calls are not routed.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  return bus;
}

// The bus name of the one item the watcher lists, once it does.
std::optional<std::string> registeredItem(GDBusConnection* bus, double seconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
  while (Clock::now() < deadline) {
    // A failed call, for instance while no watcher owns the name yet, gives a null reply and
    // simply leads to another try. One call may take up to 1000 ms, so the whole wait can run
    // somewhat past `seconds`.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    std::optional<std::string> item;
    if (reply != nullptr) {
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      if (g_variant_n_children(value) > 0) {
        const gchar* key = nullptr;
        g_variant_get_child(value, 0, "&s", &key);
        // Keeps what stands before the first slash: ":1.42/StatusNotifierItem" becomes ":1.42". A
        // key without a slash is kept whole. The text is copied here because `key` points into
        // `value`, which is released just below.
        item = std::string(key).substr(0, std::string(key).find('/'));
      }
      g_variant_unref(value);
      g_variant_unref(reply);
    }
    if (item) {
      return item;
    }
    sleepFor(0.1);
  }
  return std::nullopt;
}

// The middle of the item in the tray's window, found by the tray's process id.
std::optional<std::pair<int, int>> itemPoint(Display* display, pid_t tray) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  // Walks the window tree from the root with a stack of its own. Children are pushed before the
  // window's own property is read, so the search also goes down through windows that carry no
  // process id.
  std::vector<Window> pending{DefaultRootWindow(display)};
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
      pending.insert(pending.end(), children, children + count);
      if (children != nullptr) {
        XFree(children);
      }
    }
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) != Success ||
        data == nullptr) {
      continue;
    }
    // Xlib hands over 32-bit property data as an array of long, whatever the size of long, hence
    // the cast to long and not to a 32-bit type.
    const bool ours = items == 1 && *reinterpret_cast<long*>(data) == long(tray);
    XFree(data);
    XWindowAttributes attributes{};
    // A window of the tray that is not mapped, or has an unmapped ancestor, is passed over and the
    // search goes on.
    if (ours && XGetWindowAttributes(display, window, &attributes) &&
        attributes.map_state == IsViewable) {
      int x = 0;
      int y = 0;
      Window child = 0;
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
      // Root coordinates: a fixed 16 pixels in from the left edge and half way down. A window at
      // (100, 0) that is 24 high gives (116, 12).
      return std::pair{x + 16, y + attributes.height / 2};
    }
  }
  return std::nullopt;
}

// The tray takes a press only once it has seen the pointer arrive over its item.
void pointAt(Display* display, std::pair<int, int> at) {
  XTestFakeMotionEvent(display, -1, at.first, at.second, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Presses and releases the left button wherever the pointer is, so pointAt has to come first.
// XSync returns once the server has processed both events.
void click(Display* display) {
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

// A time of -1 means that the moment was not seen before timeOpening gave up.
struct Opening {
  double shownMs = -1;
  double rowsMs = -1;
  bool firstFrameEmpty = false;
  // What the first frame read as: the share of drawn pixels, or nothing when the window could not
  // be read at that moment.
  std::optional<double> firstShare;
};

// From the click to the first frame on the screen and to the rows, for at most 10 s.
Opening timeOpening(Display* display, std::pair<int, int> item,
                    brindlet::testing::PopupOnScreen& popup) {
  Opening opening;
  pointAt(display, item);
  // The clock starts after pointAt, so its 100 ms of settling is not part of the figures.
  const auto start = Clock::now();
  click(display);
  while (msSince(start) < 10000) {
    if (opening.shownMs < 0 && popup.shown()) {
      opening.shownMs = msSince(start);
      opening.firstShare = popup.drawnShare();
      // A window that could not be read counts as empty, just like one with at most 1 % drawn
      // pixels: a share of 0.004 is empty, 0.03 is not.
      opening.firstFrameEmpty = !opening.firstShare || *opening.firstShare <= 0.01;
    }
    if (opening.shownMs >= 0) {
      // Read again even in the pass that first saw the window, so `rowsMs` comes from a later
      // reading than `shownMs` and is never below it.
      const auto share = popup.drawnShare();
      if (share && *share > 0.01) {
        opening.rowsMs = msSince(start);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return opening;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: popup_bench <brindlet binary> <brindlet-snitray> [openings]\n");
    return 2;
  }
  // A count that is not a number reads as 0 and is raised to 1, so the lists below hold at least
  // one value when their smallest and largest are taken.
  const int openings = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  const fs::path home = brindlet::bench::makeScratchHome("brindlet-popup-bench");

  GPid tray = 0;
  const char* trayArgv[] = {argv[2], nullptr};
  // Without the do-not-reap flag GLib would detach the child, and the waitpid at the end could not
  // collect it.
  if (!g_spawn_async(nullptr, const_cast<char**>(trayArgv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                     nullptr, nullptr, &tray, nullptr)) {
    std::fprintf(stderr, "The StatusNotifierItem tray did not start\n");
    return 1;
  }
  // Stays 1 unless the measurements run to their end. The block below makes `app` go out of scope
  // before the tray is ended and the scratch home is deleted.
  int status = 1;
  {
    GDBusConnection* bus = sessionBus();
    RunningBinary app(argv[1], home);
    Display* display = XOpenDisplay(nullptr);
    const auto item = registeredItem(bus, 30);
    std::optional<std::pair<int, int>> point;
    // The tray's window may appear later than the item's registration, so it is looked for up to
    // 50 times, 0.1 s apart.
    for (int tries = 0; tries < 50 && !(point = itemPoint(display, tray)); ++tries) {
      sleepFor(0.1);
    }
    if (!app.waitUntilRunning(30, 3) || !item || !point || display == nullptr) {
      std::fprintf(stderr, "The application, its item or the tray did not come up\n");
    } else {
      brindlet::testing::PopupOnScreen popup(app.pid(), int(brindlet::tray::kPopupSize.width),
                                             int(brindlet::tray::kPopupSize.height));
      std::vector<double> shown;
      std::vector<double> rows;
      int empty = 0;
      for (int i = 0; i < openings; ++i) {
        const Opening opening = timeOpening(display, *point, popup);
        shown.push_back(opening.shownMs);
        rows.push_back(opening.rowsMs);
        if (opening.firstFrameEmpty) {
          ++empty;
          std::printf("  opening %d: first frame %s at %.1f ms, rows at %.1f ms\n", i + 1,
                      opening.firstShare ? "plain" : "unreadable", opening.shownMs, opening.rowsMs);
        }
        sleepFor(0.6);
        // The pointer still rests on the item, so this second click needs no pointAt. The loop
        // after it waits up to 5 s (100 times 0.05 s) for the popup to leave the screen before the
        // next opening is timed.
        click(display);
        for (int tries = 0; tries < 100 && popup.shown(); ++tries) {
          sleepFor(0.05);
        }
        sleepFor(1);
      }
      const double shownMedian = brindlet::testing::median(shown);
      const double rowsMedian = brindlet::testing::median(rows);
      std::printf(
          "  %d openings: click to the first frame on screen %.1f ms (median; %.1f .. "
          "%.1f), to the rows drawn %.1f ms (median; %.1f .. %.1f); first frames that "
          "showed an empty popup: %d\n",
          openings, shownMedian, *std::min_element(shown.begin(), shown.end()),
          *std::max_element(shown.begin(), shown.end()), rowsMedian,
          *std::min_element(rows.begin(), rows.end()), *std::max_element(rows.begin(), rows.end()),
          empty);
      std::printf("TABLE|popup: click to rows on screen, median (ms)|%.1f|-\n", rowsMedian);
      std::printf("TABLE|popup: openings whose first frame was empty|%d|-\n", empty);

      // Taken after the openings, so descriptors they left open are already in this figure and the
      // difference belongs to the flood.
      const int before = openDescriptors(app.pid());
      MainLoopPinger pinger;
      sleepFor(0.3);
      for (int call = 0; call < 2000; ++call) {
        // With no callback GDBus marks the call as expecting no reply, so nothing here waits for
        // the application between calls.
        g_dbus_connection_call(bus, item->c_str(), "/StatusNotifierItem",
                               "org.kde.StatusNotifierItem", "Activate",
                               g_variant_new("(ii)", point->first, point->second), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
      }
      // The calls above are only queued; this returns once they have been written out, and only
      // then does the drain time start.
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      const auto start = Clock::now();
      BusConnection ping;
      ping.ping(120);
      const double drained = msSince(start);
      // The pinger keeps asking for another second, so work that the flood put off still shows in
      // the longest answer.
      sleepFor(1);
      pinger.stop();
      const int after = openDescriptors(app.pid());
      std::printf(
          "  2000 Activate calls sent without waiting: the main loop's longest answer "
          "%.1f ms (%zu answers), all calls handled %.0f ms after the last was sent; "
          "open descriptors %d before, %d after; popups shown after: %s\n",
          pinger.longestMs(), pinger.answers().size(), drained, before, after,
          popup.shown() ? "1" : "0");
      std::printf("TABLE|popup: 2000 Activate, main loop's longest answer (ms)|%.1f|-\n",
                  pinger.longestMs());
      std::printf("TABLE|popup: 2000 Activate, open descriptors after|%d|-\n", after);
      status = 0;
    }
    if (display != nullptr) {
      XCloseDisplay(display);
    }
    g_object_unref(bus);
  }
  kill(tray, SIGTERM);
  waitpid(tray, nullptr, 0);
  // With an error code the removal does not throw, and leftovers do not change the exit status.
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
