// What floating notes cost: the total PSS of the application and its web processes with the fan
// alone and with eight floats open (also by process and kind: anonymous, shared memory and
// files, the last moving with whatever else on the machine maps the same libraries), and one
// state push with eight image floats open (native time of state(false), the bytes the floats'
// pages receive, and how many full previews they receive), first and repeated. Runs a delegate
// in this process in testing mode; needs a display.
//
//   float_bench <NativeUI folder>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "FloatSession.h"
#include "GObjectPtr.h"
#include "MainLoopRun.h"
#include "MainQueue.h"
#include "ScriptAnswer.h"
#include "SessionStore.h"
#include "support/ProcFiles.h"
#include "support/ScratchHome.h"
#include "support/ScreenshotImage.h"

namespace {

namespace fs = std::filesystem;
using brindlet::AppDelegate;
using brindlet::WebView;
using brindlet::bench::screenshotPNG;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using brindlet::testing::evaluateAndWait;
using brindlet::testing::runUntil;
using brindlet::testing::spin;

// Counts the messages the page parses, and the UTF-8 bytes of their texts, by type.
constexpr const char* kRecordBytes = R"JS((() => {
  if (!window.__benchParse) {
    window.__benchParse = JSON.parse;
    JSON.parse = function (text, reviver) {
      const value = window.__benchParse(text, reviver);
      if (value && typeof value.type === 'string' && typeof text === 'string') {
        window.__bytes[value.type] = (window.__bytes[value.type] || 0) +
          new TextEncoder().encode(text).length;
        window.__counts[value.type] = (window.__counts[value.type] || 0) + 1;
      }
      return value;
    };
  }
  window.__bytes = {};
  window.__counts = {};
  return true;
})())JS";

// Waits until every float's page has posted "ready".
void floatsReady(AppDelegate& delegate, const std::vector<std::string>& ids) {
  runUntil(
      [&] {
        for (const auto& id : ids) {
          if (!delegate.bridge().isReady(*delegate.floats().session(id)->web)) {
            return false;
          }
        }
        return true;
      },
      30);
}

long totalPssKiB() {
  long total = 0;
  for (pid_t pid : brindlet::bench::processTree(getpid())) {
    if (auto figures = brindlet::bench::memoryOf(pid)) {
      total += figures->pssKiB;
    }
  }
  return total;
}

// Each process's PSS by kind. The files' share depends on what else on the machine maps the
// same libraries; the anonymous and shared-memory shares are what this program itself holds.
long printProcesses() {
  long held = 0;
  for (pid_t pid : brindlet::bench::processTree(getpid())) {
    if (auto figures = brindlet::bench::memoryOf(pid)) {
      std::printf("    %-16s PSS %8ld KiB (anonymous %ld, shared memory %ld, files %ld)\n",
                  brindlet::bench::commandName(pid).c_str(), figures->pssKiB, figures->pssAnonKiB,
                  figures->pssShmemKiB, figures->pssFileKiB);
      held += figures->pssAnonKiB + figures->pssShmemKiB;
    }
  }
  return held;
}

int processCount() {
  return static_cast<int>(brindlet::bench::processTree(getpid()).size());
}

// Waits until every float's page has received the full previews it was promised.
bool previewsArrived(AppDelegate& delegate, const std::vector<std::string>& ids) {
  return runUntil(
      [&] {
        for (const auto& id : ids) {
          WebView& view = *delegate.floats().session(id)->web;
          auto bytes =
              evaluateAndWait(view, "window.__bytes && window.__bytes.previewImage || 0").value;
          if (!bytes || bytes->get<long>() == 0) {
            return false;
          }
        }
        return true;
      },
      60);
}

void pushWithFloats(AppDelegate& delegate, const std::vector<std::string>& ids, const char* title) {
  for (const auto& id : ids) {
    evaluateAndWait(*delegate.floats().session(id)->web, kRecordBytes);
  }
  const auto start = Clock::now();
  delegate.statePush().state(false);
  const auto sent = Clock::now();
  const bool arrived = previewsArrived(delegate, ids);
  const auto delivered = Clock::now();
  long floatNoteBytes = 0;
  long previewBytes = 0;
  long previews = 0;
  for (const auto& id : ids) {
    WebView& view = *delegate.floats().session(id)->web;
    if (auto bytes = evaluateAndWait(view, "window.__bytes").value) {
      floatNoteBytes += bytes->value("floatNote", 0L);
      previewBytes += bytes->value("previewImage", 0L);
    }
    if (auto counts = evaluateAndWait(view, "window.__counts").value) {
      previews += counts->value("previewImage", 0L);
    }
  }
  std::printf(
      "%s: native %.1f ms, full previews delivered after %.0f ms%s; previewImage messages "
      "%ld; bytes sent: floatNote %ld, previewImage %ld\n",
      title, std::chrono::duration<double, std::milli>(sent - start).count(),
      std::chrono::duration<double, std::milli>(delivered - start).count(),
      arrived ? "" : " (timed out)", previews, floatNoteBytes, previewBytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: float_bench <NativeUI folder>\n");
    return 2;
  }
  const fs::path home = brindlet::bench::makeScratchHome("brindlet-float-bench", true);
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "float_bench needs a display\n");
    return 1;
  }
  int status = 0;
  {
    brindlet::Application application;
    AppDelegate delegate(application, {"brindlet", "--ui-root", argv[1], "--smoke-test"});
    delegate.applicationDidFinishLaunching();
    if (!delegate.fan().view() ||
        !runUntil([&] { return delegate.bridge().isReady(*delegate.fan().view()); }, 30)) {
      std::fprintf(stderr, "the fan's page did not become ready\n");
      return 1;
    }
    auto& store = delegate.stores().notes();
    store.clear();
    std::vector<std::string> ids;
    for (int i = 0; i < 8; ++i) {
      ids.push_back(store
                        .addPNG(screenshotPNG(1600, 1000, i), "Screenshot " + std::to_string(i),
                                "0", 1600, 1000, std::nullopt)
                        .id);
    }
    delegate.fan().reveal(false, false);
    spin(5);
    const long fanAlone = totalPssKiB();
    const int fanProcesses = processCount();
    std::printf("Fan alone, by process:\n");
    const long fanAloneHeld = printProcesses();
    for (const auto& id : ids) {
      delegate.floats().openFloat(id);
    }
    floatsReady(delegate, ids);
    for (const auto& id : ids) {
      evaluateAndWait(*delegate.floats().session(id)->web, kRecordBytes);
    }
    previewsArrived(delegate, ids);
    spin(5);
    const long withFloats = totalPssKiB();
    std::printf("Fan and 8 image floats, by process:\n");
    const long withFloatsHeld = printProcesses();
    std::printf("Total PSS (application and its web processes):\n");
    std::printf("  fan alone:                %8ld KiB (%d processes)\n", fanAlone, fanProcesses);
    std::printf("  fan and 8 image floats:   %8ld KiB (%d processes), +%ld KiB per float\n\n",
                withFloats, processCount(), (withFloats - fanAlone) / 8);
    std::printf("Anonymous and shared memory only (PSS):\n");
    std::printf("  fan alone:                %8ld KiB\n", fanAloneHeld);
    std::printf("  fan and 8 image floats:   %8ld KiB, +%ld KiB for 8 floats\n\n", withFloatsHeld,
                withFloatsHeld - fanAloneHeld);

    std::printf("state(focus: false) with 8 image floats (1600x1000 PNGs) open:\n");
    store.clear();  // a note leaving drops its kept preview; the same files come back changed
    ids.clear();
    delegate.floats().closeAllFloats();
    for (int i = 0; i < 8; ++i) {
      ids.push_back(store
                        .addPNG(screenshotPNG(1600, 1000, 10 + i),
                                "Screenshot " + std::to_string(i), "0", 1600, 1000, std::nullopt)
                        .id);
      delegate.floats().openFloat(ids.back());
    }
    floatsReady(delegate, ids);
    delegate.transfer().keepFullPreviews({});  // nothing computed yet for the first push
    spin(1);
    pushWithFloats(delegate, ids, "  first push   ");
    pushWithFloats(delegate, ids, "  repeated push");
    pushWithFloats(delegate, ids, "  repeated push");
    delegate.applicationWillTerminate();
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
