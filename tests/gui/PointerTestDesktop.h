#pragma once

// Another application for pointer tests: a window of a second X client covering the screen
// beneath every other window, and the pointer and buttons driven through XTest as a user would.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>

#include "InputShape.h"

namespace brindlet::testing {

class Desktop {
 public:
  Desktop() {
    if (display_ == nullptr) {
      return;
    }
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask;
    window_ = XCreateWindow(
        display_, DefaultRootWindow(display_), 0, 0, unsigned(DisplayWidth(display_, screen)),
        unsigned(DisplayHeight(display_, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWEventMask, &attributes);
    XMapWindow(display_, window_);
    XLowerWindow(display_, window_);
    XSync(display_, False);
  }
  ~Desktop() {
    if (display_ != nullptr) {
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
      XDestroyWindow(display_, window_);
      XCloseDisplay(display_);
    }
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool connected() const { return display_ != nullptr; }

  // Real motion (not a warp), so the raw events reach the global monitor.
  void moveTo(double rootX, double rootY) {
    XTestFakeMotionEvent(display_, -1, int(std::lround(rootX)), int(std::lround(rootY)),
                         CurrentTime);
    XSync(display_, False);
  }
  // A warp, as `xdotool mousemove` or a program centring the pointer makes: the pointer jumps
  // without any raw event.
  void warpTo(double rootX, double rootY) {
    XWarpPointer(display_, 0, DefaultRootWindow(display_), 0, 0, 0, 0, int(std::lround(rootX)),
                 int(std::lround(rootY)));
    XSync(display_, False);
  }
  void press() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
  }
  void release() {
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  void click() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  // Button presses this window received since the last call.
  int takePresses() {
    XSync(display_, False);
    int presses = 0;
    XEvent event;
    while (XCheckWindowEvent(display_, window_, ButtonPressMask, &event)) {
      ++presses;
    }
    return presses;
  }

  // Whether the next click meets this window: the server traces the pointer through every
  // window above it, the window manager's frames too, which follow a client's input shape only
  // once the manager has heard of it.
  bool underThePointer() {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned buttons = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y,
                  &buttons);
    return child == window_;
  }

  // Whether a window takes any click, as the next click meets it.
  bool takesClicks(Window window) { return testing::takesClicks(display_, window); }

 private:
  Display* display_ = XOpenDisplay(nullptr);
  Window window_ = 0;
};

}  // namespace brindlet::testing
