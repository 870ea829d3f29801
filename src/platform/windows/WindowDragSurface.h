#pragma once

// Zones of a panel, over its web view, that take the pointer themselves so the panel can be
// dragged by them; the rest of the panel reaches the web view.

#include <functional>
#include <memory>
#include <vector>

#include "Geometry.h"

namespace brindlet {

class NotePanel;

class WindowDragSurface {
 public:
  struct Handlers {
    // The zones for a panel of this size, x from the left and y from the top.
    std::function<std::vector<Rect>(Size panel)> zones;
    // A left press in a zone, then each motion while it is held, then the release; the
    // pointer in the global space.
    std::function<void(Point pointer)> pressed;
    std::function<void(Point pointer)> dragged;
    std::function<void()> released;
  };

  WindowDragSurface(NotePanel& panel, Handlers handlers);
  WindowDragSurface(const WindowDragSurface&) = delete;
  WindowDragSurface& operator=(const WindowDragSurface&) = delete;
  ~WindowDragSurface();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
