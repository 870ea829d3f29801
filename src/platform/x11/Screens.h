#pragma once

// Monitors in the global coordinate model of Geometry.h, the pointer, and monitor changes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Desktop.h"
#include "Geometry.h"

namespace brindlet {

// Keeps a screen-change callback installed; destroying it removes the callback.
class ScreenChangeSubscription {
 public:
  ScreenChangeSubscription();
  explicit ScreenChangeSubscription(std::function<void()> onChange);
  ScreenChangeSubscription(ScreenChangeSubscription&&) noexcept;
  ScreenChangeSubscription& operator=(ScreenChangeSubscription&&) noexcept;
  ~ScreenChangeSubscription();
  // Installed on a display (false without one).
  bool watching() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Screens {
 public:
  // Every monitor, in the display's order. Empty when there is no display.
  static std::vector<Screen> all();
  // The primary monitor (else the first one).
  static std::optional<Screen> main();
  // How the global space maps onto the X root window right now.
  static RootCoordinates rootCoordinates();
  // The pointer position in the global space.
  static Point mouseLocation();
  // Position and buttons from one query of the server.
  struct PointerState {
    Point location;
    unsigned buttons = 0;
  };
  static PointerState pointer();
  // The same from what the server reported elsewhere: a position in device pixels of the root
  // window and a core button mask.
  static PointerState pointerFromRoot(int rootX, int rootY, unsigned buttonMask);
  // Buttons held now: bit 0 left, bit 1 right, bit 2 middle.
  static unsigned pressedMouseButtons();
  // Calls onChange (on the main thread) when monitors are added, removed or resized, and when
  // the window manager changes the work area (_NET_WORKAREA: a panel reserved or freed space).
  [[nodiscard]] static ScreenChangeSubscription observeChanges(std::function<void()> onChange);
};

}  // namespace brindlet
