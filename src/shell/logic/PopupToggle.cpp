/*
 * Judges a click by the times of earlier presses and activations.
 */
#include "PopupToggle.h"

#include <utility>

namespace brindlet::tray {

ClickStep PopupToggle::click(bool open, bool opening, double now) {
  const auto closedAt = std::exchange(closedByPressAt_, std::nullopt);
  const auto previous = lastActivationAt_;
  if (!open && closedAt && now - *closedAt < kSamePressSeconds) {
    return ClickStep::none;
  }
  // Ignored activations count here too, so calls 0.1 s apart stay one burst however long they
  // last.
  lastActivationAt_ = now;
  if (opening || (previous && now - *previous < kBurstSeconds)) {
    return ClickStep::none;
  }
  return open ? ClickStep::close : ClickStep::open;
}

}  // namespace brindlet::tray
