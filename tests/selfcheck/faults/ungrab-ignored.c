// Preloaded into the application to break it on purpose: releasing a key grab does nothing, so
// every combination the application ever grabbed stays held on the server.
#include <X11/Xlib.h>

int XUngrabKey(Display* display, int keycode, unsigned int modifiers, Window window) {
  (void)display;
  (void)keycode;
  (void)modifiers;
  (void)window;
  return 1;
}
