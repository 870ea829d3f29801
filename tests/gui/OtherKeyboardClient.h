#pragma once

// A second X client in the test process, standing in for other applications at the keyboard:
// it grabs combinations the way a desktop or another program would, and types with XTest.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>
#include <vector>

#include "EventMonitor.h"

extern "C" {
using WireToErrorProc = Bool (*)(Display*, XErrorEvent*, xError*);
WireToErrorProc XESetWireToError(Display* display, int errorNumber, WireToErrorProc proc);
}

namespace brindlet::testing {

class OtherKeyboardClient {
 public:
  OtherKeyboardClient() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr) {
      // Errors of this connection are recorded here and never reach GDK's handler.
      for (int code = 1; code < 256; ++code) {
        XESetWireToError(display_, code, &OtherKeyboardClient::recordError);
      }
    }
  }
  OtherKeyboardClient(const OtherKeyboardClient&) = delete;
  OtherKeyboardClient& operator=(const OtherKeyboardClient&) = delete;
  ~OtherKeyboardClient() {
    if (display_ != nullptr) {
      lastErrors().erase(display_);
      XCloseDisplay(display_);
    }
  }

  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  static unsigned modifierMask(const ModifierFlags& flags) {
    return (flags.control ? unsigned(ControlMask) : 0U) | (flags.alt ? unsigned(Mod1Mask) : 0U) |
           (flags.shift ? unsigned(ShiftMask) : 0U) | (flags.meta ? unsigned(Mod4Mask) : 0U);
  }

  // Grabs keysym + modifiers on the root window; the X error code (0 when it worked).
  int grab(unsigned keysym, const ModifierFlags& flags) {
    return grabKeycode(XKeysymToKeycode(display_, keysym), flags);
  }
  int grabKeycode(KeyCode keycode, const ModifierFlags& flags) {
    lastErrors()[display_] = 0;
    XGrabKey(display_, keycode, modifierMask(flags), root(), False, GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
    const int error = lastErrors()[display_];
    if (error == 0) {
      grabs_.push_back({keycode, modifierMask(flags)});
    }
    return error;
  }

  // Whether some other client holds the combination: our own grab of it is refused.
  bool isTaken(unsigned keysym, const ModifierFlags& flags) {
    return isKeycodeTaken(XKeysymToKeycode(display_, keysym), flags);
  }
  bool isKeycodeTaken(KeyCode keycode, const ModifierFlags& flags) {
    if (grabKeycode(keycode, flags) == BadAccess) {
      return true;
    }
    XUngrabKey(display_, grabs_.back().first, grabs_.back().second, root());
    grabs_.pop_back();
    XSync(display_, False);
    return false;
  }

  void ungrabAll() {
    for (const auto& [keycode, modifiers] : grabs_) {
      XUngrabKey(display_, keycode, modifiers, root());
    }
    grabs_.clear();
    XSync(display_, False);
  }

  void key(unsigned keysym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down ? True : False,
                      CurrentTime);
  }
  void keycode(unsigned code, bool down) {
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  }

  // Presses and releases keysym with the modifiers held, like a person would.
  void type(unsigned keysym, const ModifierFlags& flags) {
    typeKeycode(XKeysymToKeycode(display_, keysym), flags);
  }
  void typeKeycode(unsigned code, const ModifierFlags& flags) {
    const std::vector<unsigned> modifiers = modifierKeysyms(flags);
    for (unsigned modifier : modifiers) {
      key(modifier, true);
    }
    keycode(code, true);
    keycode(code, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
      key(*it, false);
    }
    XSync(display_, False);
  }

  // Makes the server repeat a held key after delayMs, every intervalMs; returns the previous
  // setting for restoreAutoRepeat.
  std::pair<unsigned, unsigned> fastAutoRepeat(unsigned delayMs, unsigned intervalMs) {
    unsigned delay = 0;
    unsigned interval = 0;
    XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay, &interval);
    XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delayMs, intervalMs);
    XAutoRepeatOn(display_);
    XSync(display_, False);
    return {delay, interval};
  }
  void restoreAutoRepeat(std::pair<unsigned, unsigned> previous) {
    XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, previous.first, previous.second);
    XSync(display_, False);
  }

  // Taps a lock key (Caps_Lock, Num_Lock), switching its lock on or off.
  void toggleLock(unsigned keysym) {
    key(keysym, true);
    key(keysym, false);
    XSync(display_, False);
  }

  // The lock modifiers in effect now (LockMask, the NumLock modifier).
  unsigned lockedModifiers() {
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    return state.locked_mods;
  }

 private:
  static std::vector<unsigned> modifierKeysyms(const ModifierFlags& flags) {
    std::vector<unsigned> keysyms;
    if (flags.control) {
      keysyms.push_back(XK_Control_L);
    }
    if (flags.alt) {
      keysyms.push_back(XK_Alt_L);
    }
    if (flags.shift) {
      keysyms.push_back(XK_Shift_L);
    }
    if (flags.meta) {
      keysyms.push_back(XK_Super_L);
    }
    return keysyms;
  }

  static std::map<Display*, int>& lastErrors() {
    static std::map<Display*, int> errors;
    return errors;
  }
  static Bool recordError(Display* display, XErrorEvent* event, xError*) {
    lastErrors()[display] = event->error_code;
    return False;
  }

  Display* display_ = nullptr;
  std::vector<std::pair<KeyCode, unsigned>> grabs_;
};

}  // namespace brindlet::testing
