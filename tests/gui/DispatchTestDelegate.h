#pragma once

// An application delegate started in this process in testing mode, with the interface page of
// the source tree, and helpers to post messages as a page would and to read what a page received.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "DelegateTestHome.h"
#include "GObjectPtr.h"
#include "GuiTestSupport.h"
#include "NotePanel.h"
#include "RunMode.h"
#include "ScriptAnswer.h"
#include "SessionStore.h"
#include "WebViewInternals.h"

namespace brindlet::testing {

// PNG bytes of a plain w×h image.
inline std::string pngBytes(int width, int height, guint32 rgba = 0x3366ccff) {
  auto pixbuf =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  gdk_pixbuf_fill(pixbuf.get(), rgba);
  gchar* buffer = nullptr;
  gsize length = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "png", nullptr, nullptr));
  std::string bytes(buffer, length);
  g_free(buffer);
  return bytes;
}

class DelegateHarness {
 public:
  using Json = nlohmann::json;

  DelegateHarness() : DelegateHarness(RunMode::fromArguments(words())) {}
  // `selfChecks` may give the concerns a desktop of its own.
  explicit DelegateHarness(SelfCheckRunner* selfChecks)
      : DelegateHarness(RunMode::fromArguments(words()), selfChecks) {}
  // A testing run with some of its differences changed.
  explicit DelegateHarness(RunMode mode, SelfCheckRunner* selfChecks = nullptr)
      : delegate_(application_, words(), std::move(mode), selfChecks) {
    delegate_.applicationDidFinishLaunching();
  }

  ~DelegateHarness() {
    delegate_.applicationWillTerminate();
    for (auto& page : pages_) {
      delegate_.bridge().detach(*page.view);
      page.panel->close();
    }
  }

  // "--smoke-test" last, without a folder: testing mode, but no self-check.
  static std::vector<std::string> words() {
    return {"brindlet", "--ui-root", std::string(BRINDLET_RESOURCES_DIR) + "/NativeUI",
            "--smoke-test"};
  }

  AppDelegate& delegate() { return delegate_; }
  SessionStore& store() { return delegate_.stores().notes(); }
  WebView& fan() { return *delegate_.fan().view(); }
  WebView& settings() { return *pageView(SenderRole::settings); }
  WebView& popup() { return *pageView(SenderRole::popup); }

  bool isReady(const WebView& view) { return delegate_.bridge().isReady(view); }

  // Waits for the fan's first "ready", then records what its page receives. The testing-mode
  // seed notes are removed, so each test starts from an empty store.
  ::testing::AssertionResult startFan() {
    auto ready = readyAndRecording(fan());
    store().clear();
    delegate_.previews().clear();
    return ready;
  }

  // Settings and popup pages in panels of the test's own, known to the bridge under their
  // roles, as the settings window and the popup would hold them.
  ::testing::AssertionResult openSettingsView() {
    return openPage(SenderRole::settings, "preferences", Rect{40, 40, 420, 600});
  }
  ::testing::AssertionResult openPopupView() {
    return openPage(SenderRole::popup, "tray", Rect{500, 500, 232, 126});
  }

  // Puts a page's panel on screen, for what needs it there (hit tests of the page).
  void showPage(SenderRole role) {
    for (auto& page : pages_) {
      if (page.role == role) {
        page.panel->orderFrontRegardless();
      }
    }
  }

  // A page that has not posted "ready" yet.
  WebView& addPage(SenderRole role, const std::string& mode, Rect frame) {
    Page page{role, std::make_unique<NotePanel>(frame), delegate_.bridge().makeWebView(mode)};
    page.panel->setContent(page.view.get());
    delegate_.bridge().attach(*page.view, role);
    WebView& view = *page.view;
    pages_.push_back(std::move(page));
    return view;
  }

  // Records every message delivered to the page from now on (and forgets earlier ones).
  void record(WebView& view) {
    evaluate(view,
             "(() => { window.__received = [];"
             " if (!window.__recording) { window.__recording = true;"
             "  const deliver = window.brindletReceive;"
             "  window.brindletReceive = (m) => { window.__received.push(m); return deliver(m); };"
             " } return true; })()");
  }

  Json received(WebView& view) {
    // Deliveries are asynchronous. A script goes behind what was sent before it, and the main
    // loop turns while it is answered: after a first round trip, what that turn sent is ahead
    // of the second.
    evaluate(view, "true");
    return evaluate(view, "window.__received || []");
  }

  // Messages of one type among those received.
  Json receivedOfType(WebView& view, const std::string& type) {
    Json found = Json::array();
    for (const auto& message : received(view)) {
      if (message.value("type", "") == type) {
        found.push_back(message);
      }
    }
    return found;
  }

  // Waits until the page has received a message of `type`; returns the last one.
  std::optional<Json> waitForReceived(WebView& view, const std::string& type, double seconds = 5) {
    std::optional<Json> found;
    runUntil(
        [&] {
          for (const auto& message : evaluate(view, "window.__received || []")) {
            if (message.value("type", "") == type) {
              found = message;
            }
          }
          return found.has_value();
        },
        seconds);
    return found;
  }

  // Posts from the page, exactly as the page itself would, and lets the receiver run.
  void post(WebView& view, const Json& body) { postAll(view, Json::array({body})); }
  void postAll(WebView& view, const Json& bodies) {
    evaluate(view, "(() => { for (const body of " + bodies.dump() +
                       ") window.webkit.messageHandlers.brindlet.postMessage(body);"
                       " return true; })()");
    // The posts left the page before the script's answer, on the same channel: a small one
    // has been handed on by now, a large one is parsed aside until it is.
    EXPECT_TRUE(runUntil([&] { return webViewPostsWaiting(view) == 0; }, 10))
        << "the page's posts were never handed on";
  }

  Json evaluate(WebView& view, const std::string& script) {
    auto answer = evaluateAndWait(view, script);
    EXPECT_TRUE(answer.answered) << "no answer to " << script;
    EXPECT_TRUE(!answer.answered || answer.value.has_value()) << answer.error;
    return answer.value.value_or(Json());
  }

 private:
  ::testing::AssertionResult readyAndRecording(WebView& view) {
    if (!runUntil([&] { return isReady(view); }, 20)) {
      return ::testing::AssertionFailure() << "the page never posted \"ready\"";
    }
    // What the page's own start brings (the catch-up, answers to its first posts) comes in a
    // burst: it is recorded until it rests, then forgotten.
    record(view);
    if (!runUntilSteady([&] { return evaluate(view, "window.__received.length"); }, 0.2)) {
      return ::testing::AssertionFailure() << "the page's start never came to rest";
    }
    record(view);
    return ::testing::AssertionSuccess();
  }

  struct Page {
    SenderRole role;
    std::unique_ptr<NotePanel> panel;
    std::unique_ptr<WebView> view;
  };

  ::testing::AssertionResult openPage(SenderRole role, const std::string& mode, Rect frame) {
    return readyAndRecording(addPage(role, mode, frame));
  }

  WebView* pageView(SenderRole role) {
    for (auto& page : pages_) {
      if (page.role == role) {
        return page.view.get();
      }
    }
    return nullptr;
  }

  Application application_;
  AppDelegate delegate_;
  std::vector<Page> pages_;
};

}  // namespace brindlet::testing
