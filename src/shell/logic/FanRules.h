#pragma once

// What the fan decides, on the shell state and the desktop seam: the screen it stands on, what
// reveal, collapse and pin change, the four-second peek, when the dismissal timer runs and what
// the open shortcut does. Fan carries the decisions out on its panel.

#include <optional>

#include "Desktop.h"
#include "ShellState.h"

namespace brindlet::fan {

inline constexpr double kPeekSeconds = 4;

class FanRules {
 public:
  FanRules(ShellState::FanWriter writer, Desktop& desktop)
      : state_(writer.state()), write_(writer), desktop_(desktop) {}

  // The screen the fan stands on: its own, else the main one, else the first.
  std::optional<Screen> activeScreen() const;
  // The pointer's screen, else the main one.
  void takeScreenAtPointer();
  void chooseScreenIfHidden();
  void standOn(const Screen& screen) { write_.setCurrentScreen(screen); }

  // An open fan keeps its screen; a peek keeps the one its caller chose; otherwise the fan
  // moves to the pointer's screen. It takes the keyboard only with `focus`.
  void reveal(bool focus, bool peek);
  void collapse() { write_.collapse(); }
  // There is no separate unpin: collapsing unpins. A closed fan is revealed before it is pinned.
  void pin() { write_.setPinned(true); }
  // The open shortcut on the fan's own screen while it is open closes it; anywhere else the fan
  // moves to the shortcut's screen and opens with the focus.
  enum class ShortcutStep { collapse, revealWithFocus };
  ShortcutStep shortcut();

  // Seconds until the arrival peek ends (negative once it has).
  double peekRemaining() const { return peekUntil_ - desktop_.now(); }
  // The dismissal timer's delay: the peek's end during a peek, else the shortest delay; none
  // while anything holds the fan open.
  std::optional<double> dismissDelay() const;

 private:
  const ShellState& state_;
  ShellState::FanWriter write_;
  Desktop& desktop_;
  double peekUntil_ = -1e300;  // monotonic seconds; the distant past
};

}  // namespace brindlet::fan
