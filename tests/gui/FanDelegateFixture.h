#pragma once

// An application delegate started in this process with the source tree's interface page, for
// the fan and pointer tests. Its data and settings folders are temporary.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppDelegate.h"
#include "Application.h"
#include "DelegateTestHome.h"
#include "GuiTestSupport.h"
#include "SelfCheckRunner.h"
#include "StandInPointerDesktop.h"
#include "WebView.h"

namespace brindlet::testing {

class FanDelegate {
 public:
  enum class Mode { testing, desktop };

  // Testing mode has no global monitor; desktop mode installs both monitors.
  explicit FanDelegate(Mode mode) : delegate_(application_, words(mode), &desktopChoice_) {
    delegate_.applicationDidFinishLaunching();
  }
  ~FanDelegate() { delegate_.applicationWillTerminate(); }
  FanDelegate(const FanDelegate&) = delete;
  FanDelegate& operator=(const FanDelegate&) = delete;

  // The desktop the delegate reads: the real one until a test stands in for the pointer.
  StandInPointerDesktop& desktop() { return *desktopChoice_.desktop; }

  AppDelegate& operator*() { return delegate_; }
  AppDelegate* operator->() { return &delegate_; }

  // The page's posts are kept in `posted`, then handled as usual (or dropped, to keep the page's
  // own reports out of a test).
  void recordPagePosts(bool deliver) {
    delegate_.fan().view()->setOnMessage(
        [this, deliver](const nlohmann::json& body, bool mainFrame) {
          posted.push_back(body);
          if (deliver) {
            delegate_.bridge().receiveMessage(*delegate_.fan().view(), body, mainFrame);
          }
        });
  }

  bool fanReady(double seconds = 20) {
    return runUntil([&] { return delegate_.bridge().isReady(*delegate_.fan().view()); }, seconds);
  }

  bool pagePosted(const std::string& type) const {
    for (const auto& body : posted) {
      if (body.is_object() && body.value("type", "") == type) {
        return true;
      }
    }
    return false;
  }

  std::vector<nlohmann::json> posted;

 private:
  static std::vector<std::string> words(Mode mode) {
    std::vector<std::string> words{"brindlet", "--ui-root",
                                   std::string(BRINDLET_RESOURCES_DIR) + "/NativeUI"};
    if (mode == Mode::testing) {
      // Last, without a folder: testing mode, but no self-check.
      words.push_back("--smoke-test");
    }
    return words;
  }

  // Starts no check; gives the delegate a desktop whose pointer a test can place.
  struct DesktopChoice : SelfCheckRunner {
    brindlet::Desktop& desktopFor(const std::vector<std::string>&,
                                  brindlet::Desktop& system) override {
      desktop = std::make_unique<StandInPointerDesktop>(system);
      return *desktop;
    }
    void run(ShellDoor&) override {}
    std::unique_ptr<StandInPointerDesktop> desktop;
  };

  Application application_;
  DesktopChoice desktopChoice_;
  AppDelegate delegate_;
};

}  // namespace brindlet::testing
