#pragma once

// When a click on the status item opens or closes the popup. A mouse-down outside our windows
// closes the popup; when that press fell on our own item in another program's panel, the
// item's click follows it and must leave the popup closed rather than open it again.

#include <optional>

namespace brindlet::tray {

// A click this soon after the press that closed the popup is that press's own click.
inline constexpr double kSamePressSeconds = 1.0;

enum class ClickStep { open, close, none };

class PopupToggle {
 public:
  // A mouse-down outside our windows at `now`; it closes the popup when open.
  void outsidePress(bool open, double now) {
    closedByPressAt_ = open ? std::optional<double>(now) : std::nullopt;
  }
  // A click on the status item at `now`; any outside press is forgotten with it.
  ClickStep click(bool open, double now);

 private:
  std::optional<double> closedByPressAt_;
};

}  // namespace brindlet::tray
