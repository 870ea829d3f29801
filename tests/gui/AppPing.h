#pragma once

// Whether another GTK application has read every X event sent to it before now: it answers a
// window manager's ping (_NET_WM_PING) to one of its windows in the order its events came,
// on the root window.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "MainLoopRun.h"
#include "WindowTree.h"

namespace brindlet::testing {

// A window of the application whose WM_CLASS name is `name` (mapped or not); 0 when none.
inline Window windowOfClass(Display* display, const std::string& name) {
  Window found = 0;
  visitWindowTree(display, DefaultRootWindow(display), [&](Window window) {
    XClassHint hint{};
    if (found != 0 || !XGetClassHint(display, window, &hint)) {
      return;
    }
    if (hint.res_name != nullptr && name == hint.res_name) {
      found = window;
    }
    XFree(hint.res_name);
    XFree(hint.res_class);
  });
  return found;
}

// True when the owner of `window` answered a ping within `seconds`.
inline bool pingAnswered(Display* display, Window window, double seconds = 10) {
  const Window root = DefaultRootWindow(display);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  const long stamp = long(g_get_monotonic_time() & 0x7fffffff);
  XWindowAttributes rootAttributes{};
  XGetWindowAttributes(display, root, &rootAttributes);
  // The answer is sent to the root for its substructure's listeners.
  XSelectInput(display, root, rootAttributes.your_event_mask | SubstructureNotifyMask);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = long(window);
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  const bool answered = runUntil(
      [&] {
        XEvent answer{};
        while (XCheckTypedWindowEvent(display, root, ClientMessage, &answer)) {
          if (answer.xclient.message_type == protocols && answer.xclient.data.l[0] == long(ping) &&
              answer.xclient.data.l[1] == stamp) {
            return true;
          }
        }
        return false;
      },
      seconds);
  XSelectInput(display, root, rootAttributes.your_event_mask);
  return answered;
}

}  // namespace brindlet::testing
