#include "PopupToggle.h"

#include <utility>

namespace brindlet::tray {

ClickStep PopupToggle::click(bool open, double now) {
  const auto closedAt = std::exchange(closedByPressAt_, std::nullopt);
  if (open) {
    return ClickStep::close;
  }
  if (closedAt && now - *closedAt < kSamePressSeconds) {
    return ClickStep::none;
  }
  return ClickStep::open;
}

}  // namespace brindlet::tray
