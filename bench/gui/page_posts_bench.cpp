// Posts a hostile or broken page could make, with the delegate running in this process outside
// testing mode and the default browser a stand-in that only counts its launches:
//
//   large   five posts of 10 MB (a valid "setAppearance" padded out), then a "copy" ping: the
//           longest main-loop stall and when the ping was answered.
//   bound   twenty such posts just under the 1 MiB a message may have, back to back, then the
//           ping: the same figures.
//   links   1,000 "openUrl" of one allowed link in one burst, then 1,000 of different allowed
//           links: the longest main-loop stall and the browser's launches 3 s later.
//
// Each stall is printed with the CPU time the main thread used during it. Figures are printed,
// never asserted. Needs a display and a session bus:
// tests/gui/with-display.sh.
//
//   page_posts_bench <NativeUI folder>

#include <glib.h>
#include <gtk/gtk.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "Bridge.h"
#include "Fan.h"
#include "MainLoopRun.h"
#include "ShellState.h"
#include "UpdateChecker.h"
#include "WebView.h"
#include "support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
using brindlet::AppDelegate;
using brindlet::WebView;
using brindlet::testing::runUntil;
using brindlet::testing::spin;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A scratch home whose default browser writes each link it is given to `launches`.
fs::path makeHomeWithBrowser() {
  const fs::path home = brindlet::bench::makeScratchHome("brindlet-posts-bench");
  const fs::path browser = home / "browser.sh";
  std::ofstream(browser) << "#!/bin/sh\necho \"$1\" >> '" << (home / "launches").string() << "'\n";
  fs::permissions(browser, fs::perms::owner_all);
  fs::create_directories(home / "data" / "applications");
  std::ofstream(home / "data" / "applications" / "bench-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Bench browser\nExec=" << browser.string()
      << " %u\nMimeType=x-scheme-handler/https;\n";
  std::ofstream(home / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=bench-browser.desktop\n";
  return home;
}

std::size_t launches(const fs::path& home) {
  std::ifstream in(home / "launches");
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) {
    ++lines;
  }
  return lines;
}

// The CPU time this thread has used, in milliseconds.
double threadCpuMs() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}

// The longest main-loop stall, and the CPU time the main thread used during it: on a busy
// machine a stall with little CPU time is the thread waiting for a core, not our work.
struct Stall {
  double ms = 0;
  double cpuMs = 0;
};

// Turns the main loop as the application does (a GMainLoop, no polling sleep) until `done`
// holds or `seconds` pass, and measures its longest stall: the longest time between two
// turns of a 1 ms timer at the priority WebKit dispatches its messages at, so it neither
// starves them nor waits behind them.
Stall runMeasured(const std::function<bool()>& done, double seconds) {
  struct Run {
    const std::function<bool()>& done;
    GMainLoop* loop;
    Clock::time_point last = Clock::now();
    double lastCpuMs = threadCpuMs();
    Clock::time_point deadline;
    Stall longest;
  } run{done,
        g_main_loop_new(nullptr, FALSE),
        Clock::now(),
        threadCpuMs(),
        Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000)),
        {}};
  const guint tick = g_timeout_add_full(
      G_PRIORITY_HIGH_IDLE, 1,
      [](gpointer data) -> gboolean {
        auto* run = static_cast<Run*>(data);
        const auto now = Clock::now();
        const double cpuMs = threadCpuMs();
        const double ms = std::chrono::duration<double, std::milli>(now - run->last).count();
        if (ms > run->longest.ms) {
          run->longest = {ms, cpuMs - run->lastCpuMs};
        }
        run->last = now;
        run->lastCpuMs = cpuMs;
        if (run->done() || now > run->deadline) {
          g_main_loop_quit(run->loop);
        }
        return G_SOURCE_CONTINUE;
      },
      &run, nullptr);
  g_main_loop_run(run.loop);
  g_source_remove(tick);
  g_main_loop_unref(run.loop);
  return run.longest;
}

// Posts from the fan's page, as a page script would, then a "copy" of a note that does not
// exist, which the native side reports as an error: the ping. Its time and the longest
// main-loop stall meanwhile.
struct Burst {
  double pingMs = 0;
  Stall stall;
};

Burst postAndPing(AppDelegate& delegate, const std::string& posts) {
  delegate.bridge().clearLastError();
  WebView& fan = *delegate.fan().view();
  const auto start = Clock::now();
  fan.evaluateScript(
      "(() => { const post = (m) =>"
      " window.webkit.messageHandlers.brindlet.postMessage(m);" +
          posts + " post({type: 'copy', id: 'bench-ping'}); return true; })()",
      [](std::optional<nlohmann::json>, const std::string&) {});
  const Stall stall = runMeasured([&] { return delegate.state().lastError().has_value(); }, 120);
  return {msSince(start), stall};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: page_posts_bench <NativeUI folder>\n");
    return 2;
  }
  const fs::path home = makeHomeWithBrowser();
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "page_posts_bench needs a display\n");
    return 1;
  }
  int status = 0;
  {
    brindlet::Application application;
    AppDelegate delegate(application, {"brindlet", "--ui-root", argv[1]});
    delegate.applicationDidFinishLaunching();
    WebView* fan = delegate.fan().view();
    if (fan == nullptr || !runUntil([&] { return delegate.bridge().isReady(*fan); }, 30)) {
      std::fprintf(stderr, "the fan's page never posted \"ready\"\n");
      status = 1;
    } else {
      spin(1);
      const Burst large =
          postAndPing(delegate,
                      "const pad = 'x'.repeat(10 * 1024 * 1024); for (let i = 0; i < 5; i++)"
                      " post({type: 'setAppearance', value: i % 2 ? 'paper' : 'graphite', pad});");
      std::printf(
          "  five 10 MB posts: ping answered after %.0f ms; longest main-loop stall "
          "%.1f ms (%.1f ms CPU)\n",
          large.pingMs, large.stall.ms, large.stall.cpuMs);
      std::printf("TABLE|five 10 MB posts: longest main-loop stall (ms)|%.1f|-\n", large.stall.ms);
      const Burst bound =
          postAndPing(delegate,
                      "const pad = 'x'.repeat(1024 * 1024 - 100); for (let i = 0; i < 20; i++)"
                      " post({type: 'setAppearance', value: i % 2 ? 'paper' : 'graphite', pad});");
      std::printf(
          "  twenty posts just under 1 MiB: ping answered after %.0f ms; longest main-loop "
          "stall %.1f ms (%.1f ms CPU)\n",
          bound.pingMs, bound.stall.ms, bound.stall.cpuMs);
      std::printf("TABLE|twenty posts just under 1 MiB: longest main-loop stall (ms)|%.1f|-\n",
                  bound.stall.ms);
      const std::string site = "https://" + brindlet::UpdateChecker::hosts().websiteHost + "/";
      for (const bool same : {true, false}) {
        const std::size_t before = launches(home);
        const Burst links =
            postAndPing(delegate, "for (let i = 0; i < 1000; i++) post({type: 'openUrl', url: '" +
                                      site + "'" + (same ? "" : " + '?n=' + i") + "});");
        spin(3);
        const char* what = same ? "one link" : "different links";
        std::printf(
            "  1000 \"openUrl\" of %s: ping answered after %.0f ms; longest main-loop "
            "stall %.1f ms (%.1f ms CPU); browser launched %zu times within 3 s\n",
            what, links.pingMs, links.stall.ms, links.stall.cpuMs, launches(home) - before);
        std::printf("TABLE|1000 openUrl, %s: longest main-loop stall (ms)|%.1f|-\n", what,
                    links.stall.ms);
      }
    }
    delegate.applicationWillTerminate();
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
