#pragma once

// A desktop whose pointer, screens, frontmost window and application, and clock a test sets by
// hand.

#include <optional>
#include <vector>

#include "Desktop.h"

namespace brindlet::testing {

class FakeDesktop : public Desktop {
 public:
  Point pointer;
  unsigned buttons = 0;
  std::vector<Screen> allScreens;
  std::optional<std::size_t> mainIndex = 0;
  std::optional<unsigned long> frontWindow;
  std::optional<ApplicationIdentity> frontApplication;
  // Frames another application's full-screen window covers.
  std::vector<Rect> filledScreens;
  double clock = 100;
  // How often the pointer's place was asked for (a round trip to the server on X11).
  int pointerReadings = 0;

  Point mouseLocation() override {
    ++pointerReadings;
    return pointer;
  }
  unsigned pressedMouseButtons() override { return buttons; }
  std::vector<Screen> screens() override { return allScreens; }
  std::optional<Screen> mainScreen() override {
    if (!mainIndex || *mainIndex >= allScreens.size()) {
      return std::nullopt;
    }
    return allScreens[*mainIndex];
  }
  std::optional<unsigned long> activeWindow() override { return frontWindow; }
  std::optional<ApplicationIdentity> frontmostApplication() override { return frontApplication; }
  bool otherApplicationFillsScreen(const Rect& frame) override {
    for (const auto& filled : filledScreens) {
      if (filled == frame) {
        return true;
      }
    }
    return false;
  }
  double now() override { return clock; }
  Observation observeScreenChanges(std::function<void()> onChange) override {
    return observers.add(std::move(onChange));
  }

  // New monitors or work areas, announced as the desktop announces them.
  void changeScreens(std::vector<Screen> screens) {
    allScreens = std::move(screens);
    observers.notify();
  }

  ScreenObservers observers;
};

// Two 1280 × 800 screens side by side; the work area leaves a 30-point bar at the top.
inline std::vector<Screen> twoScreens() {
  return {{{0, 0, 1280, 800}, {0, 0, 1280, 770}, "0", 1},
          {{1280, 0, 1280, 800}, {1280, 0, 1280, 770}, "1", 1}};
}

}  // namespace brindlet::testing
