#pragma once

// Whether the window manager is done with a new window, as the X server shows it: the window is
// viewable and its place on the root has stopped changing (a manager reparents, then moves).

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <array>
#include <optional>

#include "MainLoopRun.h"

namespace brindlet::testing {

// Root coordinates and size of a viewable window; nothing while it is not viewable.
inline std::optional<std::array<int, 4>> viewablePlace(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return std::array<int, 4>{x, y, attributes.width, attributes.height};
}

// True when the window became viewable and then kept its place for `quiet` seconds.
inline bool waitUntilWindowRests(Display* display, Window window, double quiet = 0.2,
                                 double seconds = 10) {
  return runUntil([&] { return viewablePlace(display, window).has_value(); }, seconds) &&
         runUntilSteady([&] { return viewablePlace(display, window); }, quiet, seconds) &&
         viewablePlace(display, window).has_value();
}

}  // namespace brindlet::testing
