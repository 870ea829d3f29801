#pragma once

// A second X client in our process, standing in for the other applications at the keyboard. The
// self-checks judge from here what other applications meet while Brindlet records or holds
// shortcuts: whether the keyboard is free to take, whether a combination is free or held, and
// whether a key another client grabs reaches that client. Its grabs are made on the window that
// has the keyboard focus and are given back at once, so the focus never moves and the window
// under test never sees a focus change.

#include <memory>

#include "EventMonitor.h"
#include "Task.h"

namespace brindlet {

class KeyboardProbe {
 public:
  // A connection of its own to GDK's display (or $DISPLAY). Null when none can be opened.
  static std::unique_ptr<KeyboardProbe> open();

  KeyboardProbe(const KeyboardProbe&) = delete;
  KeyboardProbe& operator=(const KeyboardProbe&) = delete;
  ~KeyboardProbe();

  // Takes the whole keyboard and gives it back at once; false when another client holds it.
  bool keyboardIsFree();
  // The combination can be grabbed here in every CapsLock and NumLock variant (each grab is
  // released again): nobody else holds any of them.
  bool combinationIsFree(unsigned keysym, ModifierFlags modifiers);
  // Another client holds the combination: grabbing it here is refused with BadAccess.
  bool combinationIsHeld(unsigned keysym, ModifierFlags modifiers);
  // Grabs a function key nobody holds, types it through XTest and waits up to `bound` seconds
  // for the press to arrive here; the grab is then released. False when the press never came
  // or no key could be grabbed.
  Task<bool> grabbedKeyArrives(double bound);

 private:
  struct Impl;
  explicit KeyboardProbe(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
