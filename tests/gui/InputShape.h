#pragma once

// Whether a window takes any click, as the X server has it: its input shape is not empty. What
// the next click meets, once the window's owner has sent its last change of shape.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace brindlet::testing {

inline bool takesClicks(Display* display, Window window) {
  int count = 0;
  int ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
  if (rectangles != nullptr) {
    XFree(rectangles);
  }
  return count > 0;
}

}  // namespace brindlet::testing
