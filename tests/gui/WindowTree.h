#pragma once

// Every window of a tree, the given one first, as the X server lists them at the time.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <vector>

namespace brindlet::testing {

inline void visitWindowTree(Display* display, Window window,
                            const std::function<void(Window)>& each) {
  each(window);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
    return;
  }
  const std::vector<Window> list(children, children + count);
  if (children != nullptr) {
    XFree(children);
  }
  for (Window child : list) {
    visitWindowTree(display, child, each);
  }
}

}  // namespace brindlet::testing
