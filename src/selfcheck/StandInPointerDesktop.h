#pragma once

// The desktop as a check wants the shell to see it: the real one, except that while a stand-in
// pointer is set, the pointer and its buttons are what the check says. A check that drives the
// application must not have the fan opened or closed behind its back by wherever the real
// pointer happens to rest.

#include <functional>

#include "Desktop.h"

namespace brindlet {

class StandInPointerDesktop : public Desktop {
 public:
  explicit StandInPointerDesktop(Desktop& real) : real_(real) {}

  // From now on the pointer is wherever `where` says at each reading, with the buttons `held`
  // says (none without it); an empty `where` hands the pointer back to the real desktop.
  void standInPointer(std::function<Point()> where, std::function<unsigned()> held = {}) {
    where_ = std::move(where);
    held_ = std::move(held);
  }

  Point mouseLocation() override { return where_ ? where_() : real_.mouseLocation(); }
  unsigned pressedMouseButtons() override {
    if (!where_) {
      return real_.pressedMouseButtons();
    }
    return held_ ? held_() : 0u;
  }
  std::vector<Screen> screens() override { return real_.screens(); }
  std::optional<Screen> mainScreen() override { return real_.mainScreen(); }
  std::optional<unsigned long> activeWindow() override { return real_.activeWindow(); }
  std::optional<ApplicationIdentity> frontmostApplication() override {
    return real_.frontmostApplication();
  }
  bool otherApplicationFillsScreen(const Rect& screenFrame) override {
    return real_.otherApplicationFillsScreen(screenFrame);
  }
  double now() override { return real_.now(); }
  Observation observeScreenChanges(std::function<void()> onChange) override {
    return real_.observeScreenChanges(std::move(onChange));
  }

 private:
  Desktop& real_;
  std::function<Point()> where_;
  std::function<unsigned()> held_;
};

}  // namespace brindlet
