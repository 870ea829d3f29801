/*
 * Turns the answers of the web view and the windowing layer into awaited results or files. The two
 * web-view functions wrap a callback in an awaitable, so a failure crosses back as an exception
 * pointer and is rethrown in the awaiting coroutine; the window and status-icon functions work
 * synchronously and throw directly.
 */
#include "Snapshots.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "PassList.h"
#include "ShellDoor.h"
#include "StatusIconRendering.h"
#include "StoreError.h"
#include "WebView.h"
#include "WindowSnapshot.h"

namespace brindlet {

// The awaitables are named variables: GCC 12 destroys a lambda temporary with captures inside a
// co_await expression twice.
Task<nlohmann::json> evaluateScript(WebView& view, std::string script) {
  using Outcome = Failable<nlohmann::json>;
  // The script is a by-value parameter kept in the coroutine frame, so the captured reference
  // stays valid while the coroutine is suspended.
  CallbackAwaitable<Outcome> evaluation([&view, &script](std::function<void(Outcome)> done) {
    view.evaluateScript(script,
                        [done](std::optional<nlohmann::json> value, const std::string& error) {
                          if (value) {
                            done(std::move(*value));
                          } else {
                            done(std::make_exception_ptr(std::runtime_error(error)));
                          }
                        });
  });
  Outcome outcome = co_await evaluation;
  co_return valueOrThrow(std::move(outcome));
}

Task<> snapshot(WebView& view, std::filesystem::path file) {
  using Png = std::vector<std::uint8_t>;
  using Outcome = Failable<Png>;
  CallbackAwaitable<Outcome> snapshotting([&view](std::function<void(Outcome)> done) {
    view.snapshotPNG([done](std::optional<Png> png, const std::string& error) {
      // The error text is tested first, so a failure that also brings no image reports its own
      // message; invalidImage is left for a missing image without an error.
      if (!error.empty()) {
        done(std::make_exception_ptr(std::runtime_error(error)));
      } else if (!png) {
        done(std::make_exception_ptr(StoreError::invalidImage()));
      } else {
        done(std::move(*png));
      }
    });
  });
  Outcome outcome = co_await snapshotting;
  writeSnapshotFile(file, valueOrThrow(std::move(outcome)));
}

void snapshotWindow(const NotePanel& panel, const std::filesystem::path& file) {
  const auto png = panelSnapshotPNG(panel);
  if (!png) {
    throw StoreError::invalidImage();
  }
  writeSnapshotFile(file, *png);
}

void snapshotStatus(ShellDoor& delegate, const std::filesystem::path& folder,
                    const std::string& name) {
  const StatusItem* status = delegate.views().statusItem();
  // A missing status item and one that cannot be rendered both end up as nullopt and share the
  // error below.
  const auto rendered = status != nullptr ? renderStatusItem(*status) : std::nullopt;
  if (!rendered) {
    throw StoreError::invalidConfiguration("Menu-bar snapshot failed");
  }
  const auto png = rendered->png();
  if (!png) {
    throw StoreError::invalidImage();
  }
  writeSnapshotFile(folder / name, *png);
}

Task<WebView*> waitForSettings(ShellDoor& delegate) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    // The view is looked up again at each attempt because it may appear or be replaced while this
    // coroutine sleeps.
    WebView* view = delegate.views().settingsView();
    if (view != nullptr && delegate.views().isReady(*view)) {
      co_return view;
    }
    co_await sleepFor(0.1);
  }
  throw StoreError::invalidConfiguration("Settings did not initialize");
}

}  // namespace brindlet
