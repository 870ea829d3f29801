#pragma once

// What other concerns ask of pointer tracking (PointerTracking does it).

#include <optional>

#include "EventMonitor.h"
#include "Geometry.h"

namespace brindlet {

class PointerControl {
 public:
  virtual ~PointerControl() = default;
  // The fan opened or closed: edge hover has nothing left to do.
  virtual void stopArming() = 0;
  virtual void cancelArming() = 0;
  // A pending edge hover reveals nothing.
  virtual void cancelHoverTimer() = 0;
  // The page hears that the pointer left, once.
  virtual void pointerLeftFan() = 0;
  virtual void updatePointerHitTest(Point point) = 0;
  // The fan's page reported new card areas: click-through follows them at once, without waiting
  // for the pointer to move.
  virtual void cardAreasChanged() = 0;
  // "pointer" messages to the fan's page.
  virtual void updatePointerFeedback(Point point) = 0;
  // Our own windows need the local monitor for their mouse-downs.
  virtual void startLocalObservation() = 0;
  virtual const std::optional<LocalEvent>& lastMouse() const = 0;
  virtual bool leftButtonHeld() const = 0;
};

}  // namespace brindlet
