// The pointer of the test display, moved and pressed through XTest as a person would, so every
// client sees the events the server makes of it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "MainLoopRun.h"

namespace brindlet::testing {

class XTestPointer {
 public:
  XTestPointer() : display_(XOpenDisplay(nullptr)) {}
  XTestPointer(const XTestPointer&) = delete;
  XTestPointer& operator=(const XTestPointer&) = delete;
  ~XTestPointer() {
    if (display_ != nullptr) {
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
      XCloseDisplay(display_);
    }
  }

  void moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
    x_ = x;
    y_ = y;
  }
  // Moves in small steps, letting every client see each one.
  void glideTo(int x, int y) {
    constexpr int kSteps = 16;
    const int fromX = x_;
    const int fromY = y_;
    for (int step = 1; step <= kSteps; ++step) {
      moveTo(fromX + (x - fromX) * step / kSteps, fromY + (y - fromY) * step / kSteps);
      spin(0.04);  // pacing: a hand moves over time, and clients see each step
    }
  }
  void button(bool down) {
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XFlush(display_);
  }

 private:
  Display* display_;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace brindlet::testing
