#pragma once

// Invisible input-only windows along given zones of the screen, standing in for raw motion
// while the shell cares only about the pointer entering those zones. They take the pointer's
// entry and nothing else for long: the owner hides them as soon as one is entered, so they
// never sit under a resting pointer and clicks reach the windows below.

#include <functional>
#include <memory>
#include <vector>

#include "Geometry.h"
#include "MainQueue.h"
#include "PrivateXConnection.h"

namespace brindlet {

class PointerEntryStrips {
 public:
  PointerEntryStrips(std::shared_ptr<PrivateXConnection> connection, std::function<void()> onEnter);
  PointerEntryStrips(const PointerEntryStrips&) = delete;
  PointerEntryStrips& operator=(const PointerEntryStrips&) = delete;
  ~PointerEntryStrips();

  // Zones in the global space (points). Entering one calls onEnter; a pointer already inside
  // when they appear counts as entering.
  void show(const std::vector<Rect>& zones);
  void hide();
  bool shown() const { return shown_; }

 private:
  void onEvent(XEvent& event);
  void destroyWindows();
  void keepOnTop();
  bool ours(unsigned long window) const;

  std::shared_ptr<PrivateXConnection> connection_;
  std::function<void()> onEnter_;
  PrivateXConnection::Subscription subscription_;
  std::vector<Rect> zones_;
  std::vector<unsigned long> windows_;
  bool shown_ = false;
  // Other windows raised above ours are answered by raising ours again, at most this often.
  ScheduledWork raise_;
};

}  // namespace brindlet
