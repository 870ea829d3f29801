#pragma once

#include <optional>

#include "FanGeometry.h"

namespace brindlet::fan {

// The page hears at most 60 positions a second.
inline constexpr double kPointerInterval = 1.0 / 60;

// A "pointer" message for the fan's page: a page position, or none for null coordinates.
struct PointerMessage {
  std::optional<Point> position;
  bool operator==(const PointerMessage&) const = default;
};

// Decides which pointer movements the fan's page is told about: positions while the pointer is
// over the view, throttled, and exactly one unthrottled "left" message when it goes.
class PointerThrottle {
 public:
  // now is monotonic time in seconds. Nothing is returned when the page need not hear of it.
  std::optional<PointerMessage> move(const PagePoint& page, double now);

  // The fan closed and told the page itself; a later movement outside sends nothing.
  void forgetInside() { inside_ = false; }
  bool inside() const { return inside_; }

 private:
  bool inside_ = false;
  std::optional<double> lastUpdate_;
};

}  // namespace brindlet::fan
