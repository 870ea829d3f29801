#pragma once

// When a click on the status item opens or closes the popup. A mouse-down outside our windows
// closes the popup; when that press fell on our own item in another program's panel, the
// item's click follows it and must leave the popup closed rather than open it again.
// Activations that come in a burst (a host or a program calling the item over and over) count
// once: while an opening is still drawing, and as long as each follows the last within a
// moment, they change nothing.

#include <optional>

namespace brindlet::tray {

// A click this soon after the press that closed the popup is that press's own click.
inline constexpr double kSamePressSeconds = 1.0;
// An activation this soon after the one before belongs to the same burst. Well under the time
// a person takes to click again to close what just opened.
inline constexpr double kBurstSeconds = 0.15;
// The longest an opening waits for its page to draw before the popup shows all the same (a
// page that hangs). Its two frames take a few tens of milliseconds on an idle machine.
inline constexpr double kMostPaintWait = 1.0;
// The same for an opening that comes while the popup's page is still loading, right after
// start-up: its first frame waits for the fan's page, which shares its web process.
inline constexpr double kMostFirstPaintWait = 5.0;

// How often an open popup asks again for the keyboard another program holds: soon enough that
// keys pressed once that program lets go reach the popup.
inline constexpr double kKeyboardRetrySeconds = 0.05;

enum class ClickStep { open, close, none };

class PopupToggle {
 public:
  // A mouse-down outside our windows at `now`; it closes the popup when open.
  void outsidePress(bool open, double now) {
    closedByPressAt_ = open ? std::optional<double>(now) : std::nullopt;
  }
  // A click on the status item at `now`; any outside press is forgotten with it. `opening`:
  // the popup is open but its rows are not drawn yet.
  ClickStep click(bool open, bool opening, double now);

 private:
  std::optional<double> closedByPressAt_;
  std::optional<double> lastActivationAt_;
};

}  // namespace brindlet::tray
