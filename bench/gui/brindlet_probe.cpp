// The application started through its own entry point (what main() runs), plus one observer:
// the moment the fan's web view enters the delegate's ready set, it prints the ready line of
// support/ReadyClock.h. It links exactly what the application links.
//
//   brindlet_probe [--exit-at-ready] [--pin-at-ready] [--page-pings]
//                  <the application's own command-line words>
//
// With --exit-at-ready it quits right after (through the normal shut-down); otherwise it runs
// until SIGTERM or SIGINT, like the application. With --pin-at-ready the fan opens pinned at
// "ready" and stays shown, for comparisons with a shown window.

#include <glib-unix.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <optional>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "ApplicationMain.h"
#include "CommandLineSelfCheck.h"
#include "MainQueue.h"
#include "WebViewInternals.h"
#include "support/PagePings.h"
#include "support/ReadyClock.h"

namespace {

struct ReadyObserver {
  brindlet::Application* application = nullptr;
  brindlet::AppDelegate* delegate = nullptr;
  bool exitAtReady = false;
  bool pinAtReady = false;
  bool pagePings = false;
  bool reported = false;
  std::optional<brindlet::bench::PagePings> pings;
  brindlet::ScheduledWork quit;
  gulong handler = 0;
  WebKitUserContentManager* manager = nullptr;

  // Connected after the delegate's own handler, so the message has been handled by now.
  static gboolean afterMessage(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                               gpointer data) {
    auto* self = static_cast<ReadyObserver*>(data);
    const auto& fan = self->delegate->fan().view();
    if (self->reported || !fan || !self->delegate->bridge().isReady(*fan)) {
      return FALSE;
    }
    self->reported = true;
    if (self->pinAtReady) {
      self->delegate->fan().pinNotes();
    }
    brindlet::bench::printReady();
    if (self->exitAtReady) {
      self->quit = brindlet::MainQueue::async([self] { self->application->terminate(); });
    }
    return FALSE;
  }

  void watch() {
    if (!delegate->fan().view()) {
      return;  // the start-up failed before the fan existed
    }
    manager = webkit_web_view_get_user_content_manager(
        WEBKIT_WEB_VIEW(brindlet::webViewWidget(*delegate->fan().view())));
    handler = g_signal_connect_after(manager, "script-message-with-reply-received::brindlet",
                                     G_CALLBACK(afterMessage), this);
  }

  // SIGUSR2 starts the page pings, and again stops them (JavaScriptCore takes SIGUSR1).
  static gboolean togglePings(gpointer data) {
    auto* self = static_cast<ReadyObserver*>(data);
    const auto& fan = self->delegate != nullptr ? self->delegate->fan().view() : nullptr;
    if (self->pings) {
      self->pings.reset();
    } else if (self->reported && fan) {
      self->pings.emplace(*fan, 0.005);
    }
    return G_SOURCE_CONTINUE;
  }

  void unwatch() {
    pings.reset();
    if (handler != 0) {
      g_signal_handler_disconnect(manager, handler);
      handler = 0;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  ReadyObserver observer;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--exit-at-ready") == 0) {
      observer.exitAtReady = true;
    } else if (std::strcmp(argv[first], "--pin-at-ready") == 0) {
      observer.pinAtReady = true;
    } else if (std::strcmp(argv[first], "--page-pings") == 0) {
      observer.pagePings = true;
    } else {
      break;
    }
  }
  // The application's own words, as its entry point would get them.
  std::vector<char*> words{argv[0]};
  words.insert(words.end(), argv + first, argv + argc);
  words.push_back(nullptr);

  if (observer.pagePings) {
    g_unix_signal_add(SIGUSR2, &ReadyObserver::togglePings, &observer);
  }
  brindlet::EntryObservers observers;
  observers.launched = [&](brindlet::Application& application, brindlet::AppDelegate& delegate) {
    observer.application = &application;
    observer.delegate = &delegate;
    observer.watch();
  };
  observers.terminating = [&](brindlet::AppDelegate&) { observer.unwatch(); };
  brindlet::CommandLineSelfCheck selfChecks;
  const int status = brindlet::runApplication(static_cast<int>(words.size()) - 1, words.data(),
                                              selfChecks, observers);
  return observer.reported ? status : 1;
}
