// Text shortcut end to end: from an XTest press of ⌃⌥T (typed on a connection of our own, as a
// keyboard would) to the moment the fan's page receives the `state` message that carries the
// new note. The delegate runs in this process outside testing mode, so it registers the real
// global shortcuts; another application (the selection test client) holds the selected text,
// once readable through the accessibility interface and once only as the PRIMARY selection.
// The page stamps each `state` on arrival (wall clock, as this process reads it too).
// Needs a display with a window manager and a session bus: run under tests/gui/with-display.sh.
//
//   shortcut_note_bench <NativeUI folder> <selection_test_client> [presses]

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gio/gio.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "Bridge.h"
#include "Fan.h"
#include "FrontmostApplication.h"
#include "MainLoopRun.h"
#include "MainQueue.h"
#include "Median.h"
#include "ScriptAnswer.h"
#include "SessionStore.h"
#include "Stores.h"
#include "WebView.h"

namespace {

namespace fs = std::filesystem;
using brindlet::WebView;
using brindlet::testing::median;
using Json = nlohmann::json;
using brindlet::testing::evaluateAndWait;
using brindlet::testing::runUntil;
using brindlet::testing::spin;

// Every `state` the page receives: when (ms since the epoch) and the ids of its notes.
constexpr const char* kStampStates = R"JS((() => {
  window.__states = [];
  if (!window.__stamping) {
    window.__stamping = true;
    const deliver = window.brindletReceive;
    window.brindletReceive = (message) => {
      if (message && message.type === 'state') {
        window.__states.push({at: performance.timeOrigin + performance.now(),
                              ids: (message.items || []).map((item) => item.id)});
      }
      return deliver(message);
    };
  }
  return true;
})())JS";

void setAccessibilityEnabled(bool enabled) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    return;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(enabled)),
      nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
  g_object_unref(bus);
}

// The other application, ended when the holder goes.
class SelectionClient {
 public:
  SelectionClient(const std::string& program, bool accessible) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE);
    g_subprocess_launcher_setenv(launcher, "NO_AT_BRIDGE", accessible ? "0" : "1", TRUE);
    const char* argv[] = {program.c_str(), "--text", "words picked up by the shortcut", nullptr};
    process_ = g_subprocess_launcher_spawnv(launcher, argv, nullptr);
    g_object_unref(launcher);
  }
  SelectionClient(const SelectionClient&) = delete;
  SelectionClient& operator=(const SelectionClient&) = delete;
  ~SelectionClient() {
    if (process_ != nullptr) {
      g_subprocess_force_exit(process_);
      g_subprocess_wait(process_, nullptr, nullptr);
      g_object_unref(process_);
    }
  }
  int pid() const {
    const char* id = process_ ? g_subprocess_get_identifier(process_) : nullptr;
    return id ? std::atoi(id) : -1;
  }

 private:
  GSubprocess* process_ = nullptr;
};

class Keyboard {
 public:
  Keyboard() : display_(XOpenDisplay(nullptr)) {}
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
  ~Keyboard() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  bool ok() const { return display_ != nullptr; }
  void key(KeySym keysym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down ? True : False,
                      CurrentTime);
  }
  void flush() { XFlush(display_); }
  void sync() { XSync(display_, False); }

 private:
  Display* display_;
};

struct Figures {
  std::vector<double> latencies;
  int missed = 0;
};

// Presses the text shortcut `presses` times with the client frontmost.
Figures measure(brindlet::AppDelegate& delegate, Keyboard& keyboard, int presses) {
  Figures figures;
  WebView& page = *delegate.fan().view();
  brindlet::SessionStore& store = delegate.stores().notes();
  for (int i = 0; i < presses; ++i) {
    evaluateAndWait(page, kStampStates);
    std::set<std::string> before;
    for (const auto& item : store.items()) {
      before.insert(item.id);
    }
    keyboard.key(XK_Control_L, true);
    keyboard.key(XK_Alt_L, true);
    keyboard.sync();
    spin(0.03);
    // A quick chord, as typed: T down and up, then the modifiers.
    const double pressedAt = double(g_get_real_time()) / 1000.0;
    keyboard.key(XK_t, true);
    keyboard.key(XK_t, false);
    keyboard.key(XK_Alt_L, false);
    keyboard.key(XK_Control_L, false);
    keyboard.flush();
    std::string added;
    runUntil(
        [&] {
          for (const auto& item : store.items()) {
            if (!before.contains(item.id)) {
              added = item.id;
              return true;
            }
          }
          return false;
        },
        3);
    std::optional<double> arrivedAt;
    if (!added.empty()) {
      runUntil(
          [&] {
            auto states = evaluateAndWait(page, "window.__states").value;
            for (const auto& state : states.value_or(Json::array())) {
              const auto& ids = state["ids"];
              if (std::find(ids.begin(), ids.end(), added) != ids.end()) {
                arrivedAt = state["at"].get<double>();
                return true;
              }
            }
            return false;
          },
          3);
    }
    if (arrivedAt) {
      figures.latencies.push_back(*arrivedAt - pressedAt);
    } else {
      ++figures.missed;
    }
    spin(0.4);
  }
  return figures;
}

void report(const char* path, const Figures& figures) {
  if (figures.latencies.empty()) {
    std::printf("  %s: no press produced a note (%d missed)\n", path, figures.missed);
    return;
  }
  const auto [best, worst] =
      std::minmax_element(figures.latencies.begin(), figures.latencies.end());
  std::printf("  %s: %zu presses, median %.1f ms, worst %.1f ms, best %.1f ms, first %.1f ms%s\n",
              path, figures.latencies.size(), median(figures.latencies), *worst, *best,
              figures.latencies.front(),
              figures.missed ? (", " + std::to_string(figures.missed) + " missed").c_str() : "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: shortcut_note_bench <NativeUI folder> <selection client> [presses]\n");
    return 2;
  }
  const std::string uiRoot = argv[1];
  const std::string client = argv[2];
  const int presses = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;

  // A home of its own, set before GLib reads it: nothing touches the real one.
  gchar* made = g_dir_make_tmp("brindlet-shortcut-bench-XXXXXX", nullptr);
  const fs::path home = made;
  g_free(made);
  for (const char* name : {"data", "config", "cache"}) {
    fs::create_directories(home / name);
  }
  g_setenv("XDG_DATA_HOME", (home / "data").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (home / "config").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (home / "cache").c_str(), TRUE);

  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "shortcut_note_bench needs a display (tests/gui/with-display.sh)\n");
    return 1;
  }
  Keyboard keyboard;
  if (!keyboard.ok()) {
    std::fprintf(stderr, "cannot open a second connection\n");
    return 1;
  }
  int status = 0;
  {
    brindlet::Application application;
    brindlet::AppDelegate delegate(application, {"brindlet", "--ui-root", uiRoot});
    delegate.applicationDidFinishLaunching();
    WebView* fanView = delegate.fan().view();
    if (!fanView || !runUntil([&] { return delegate.bridge().isReady(*fanView); }, 20)) {
      std::fprintf(stderr, "the fan's page never posted \"ready\"\n");
      status = 1;
    } else {
      spin(0.5);
      std::printf("Text shortcut press -> the page receives `state` with the new note\n");
      brindlet::FrontmostApplication frontmost;
      for (bool accessible : {true, false}) {
        setAccessibilityEnabled(true);
        SelectionClient other(client, accessible);
        if (!runUntil([&] { return frontmost.processId() == other.pid(); }, 10)) {
          std::fprintf(stderr, "the selection client never became active\n");
          status = 1;
          break;
        }
        spin(0.8);
        report(accessible ? "accessibility (focused element's selection)"
                          : "PRIMARY fallback (no accessibility in the client)",
               measure(delegate, keyboard, presses));
      }
    }
    delegate.applicationWillTerminate();
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
