#pragma once

// Whether some client holds the keyboard, as an open pop-up menu does: another client's grab
// of it is refused.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace brindlet::testing {

inline bool keyboardHeld(Display* display) {
  const int status =
      XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, 0);
  if (status == GrabSuccess) {
    XUngrabKeyboard(display, 0);
  }
  XSync(display, False);
  return status == AlreadyGrabbed;
}

}  // namespace brindlet::testing
