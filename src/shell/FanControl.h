#pragma once

// What other concerns ask of the note fan (Fan does it).

#include <optional>

#include "Desktop.h"

namespace brindlet {

class FanControl {
 public:
  virtual ~FanControl() = default;
  virtual void reveal(bool focus, bool peek) = 0;
  virtual void collapse() = 0;
  virtual void pinNotes() = 0;
  // The fan shows a note's preview, or the page's composer, in place of its cards.
  virtual void startPreview() = 0;
  virtual void endPreview() = 0;
  virtual void startComposing() = 0;
  virtual void endComposing() = 0;
  virtual void toggleRailFromShortcut() = 0;
  // The panel takes the size of what the fan shows now, on its screen.
  virtual void sizePanel() = 0;
  virtual void scheduleDismiss() = 0;
  virtual void cancelDismiss() = 0;
  virtual bool dismissPending() const = 0;
  // The pointer, a held button or what the fan shows keeps it open now.
  virtual bool keepOpenAtPointer() = 0;
  // Seconds until the arrival peek ends (negative once it has).
  virtual double peekRemaining() const = 0;
  virtual void chooseScreenIfHidden() = 0;
  // The screen the fan stands on: its own, else the main one, else the first.
  virtual std::optional<Screen> activeScreen() const = 0;
  // The window that had the focus before the fan took it.
  virtual std::optional<unsigned long> previousApplication() const = 0;
};

}  // namespace brindlet
