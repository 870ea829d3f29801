#pragma once

// What the fan and pointer tracking read from the desktop: the pointer, the screens, the
// frontmost window and the clock. Real under X11 (X11Desktop), faked in unit tests.

#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"

namespace brindlet {

struct Screen {
  Rect frame;             // monitor geometry
  Rect visibleFrame;      // the monitor's work area (without panels and docks)
  std::string displayID;  // the monitor's index in the display, as decimal text
  double scaleFactor = 1;
  bool operator==(const Screen&) const = default;
};

// Buttons as bits: 0 left, 1 right, 2 middle.
constexpr unsigned kLeftMouseButton = 1u << 0;

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The pointer position in the global space.
  virtual Point mouseLocation() = 0;
  virtual unsigned pressedMouseButtons() = 0;
  // Every monitor, in the display's order; the primary one (else the first).
  virtual std::vector<Screen> screens() = 0;
  virtual std::optional<Screen> mainScreen() = 0;
  // The active window of the frontmost application, when the window manager names one.
  virtual std::optional<unsigned long> activeWindow() = 0;
  // Whether another application's active window fills the screen with this frame.
  virtual bool otherApplicationFillsScreen(const Rect& screenFrame) = 0;
  // Seconds of monotonic uptime.
  virtual double now() = 0;
};

}  // namespace brindlet
