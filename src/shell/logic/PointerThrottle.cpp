/*
 * Thins out pointer movements; a dropped one changes no state.
 */
#include "PointerThrottle.h"

namespace brindlet::fan {

std::optional<PointerMessage> PointerThrottle::move(const PagePoint& page, double now) {
  if (!page.inside && !inside_) {
    return std::nullopt;
  }
  // Dropped moves leave lastUpdate_ alone, so steady movement cannot postpone the next position.
  if (page.inside && lastUpdate_ && now - *lastUpdate_ < kPointerInterval) {
    return std::nullopt;
  }
  lastUpdate_ = now;
  inside_ = page.inside;
  if (!page.inside) {
    return PointerMessage{};
  }
  return PointerMessage{page.point};
}

}  // namespace brindlet::fan
