#pragma once

// One invisible input-only window shaped to given outlines, reporting the pointer's arrival in
// them however it comes: by motion, or by a warp, which makes no raw event. The owner hides it
// as soon as the pointer arrives and shows it only with the pointer outside, so it never stays
// under the pointer and clicks reach the windows below.

#include <functional>
#include <memory>
#include <vector>

#include "EventMonitor.h"
#include "PrivateXConnection.h"

namespace brindlet {

class PointerEntryShape {
 public:
  PointerEntryShape(std::shared_ptr<PrivateXConnection> connection, std::function<void()> onEnter);
  PointerEntryShape(const PointerEntryShape&) = delete;
  PointerEntryShape& operator=(const PointerEntryShape&) = delete;
  ~PointerEntryShape();

  // Shows the outlines (an empty list hides). Entering one calls onEnter; a pointer already
  // inside when they appear counts as entering. Shown again, the window comes to the top.
  void show(const std::vector<Outline>& outlines);
  void hide();
  bool shown() const { return shown_; }

 private:
  void onEvent(XEvent& event);
  void reshape(const std::vector<Outline>& outlines);

  std::shared_ptr<PrivateXConnection> connection_;
  std::function<void()> onEnter_;
  PrivateXConnection::Subscription subscription_;
  std::vector<Outline> outlines_;
  unsigned long window_ = 0;
  bool shown_ = false;
};

}  // namespace brindlet
