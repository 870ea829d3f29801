// Preloaded into the application to break it on purpose: when the application tells its settings
// page that shortcut recording is ready, it also takes the whole keyboard, so no other
// application gets a key while it records. The grab is made on the focused window, which moves
// no focus, so the application itself goes on as before.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <string.h>

typedef void (*CallFunction)(void* view, const char* body, long length, void* arguments,
                             const char* world, const char* source, void* cancellable,
                             void* callback, void* data);
typedef int (*Lookup)(void* dictionary, const char* key, const char* format, ...);
typedef void* (*DefaultDisplay)(void);
typedef Display* (*XDisplayOf)(void* display);

static void grabKeyboard(void) {
  DefaultDisplay defaultDisplay;
  XDisplayOf xdisplayOf;
  *(void**)&defaultDisplay = dlsym(RTLD_DEFAULT, "gdk_display_get_default");
  *(void**)&xdisplayOf = dlsym(RTLD_DEFAULT, "gdk_x11_display_get_xdisplay");
  void* gdkDisplay = defaultDisplay != NULL ? defaultDisplay() : NULL;
  Display* display = gdkDisplay != NULL && xdisplayOf != NULL ? xdisplayOf(gdkDisplay) : NULL;
  if (display == NULL) {
    return;
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot) {
    focus = DefaultRootWindow(display);
  }
  XGrabKeyboard(display, focus, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XFlush(display);
}

void webkit_web_view_call_async_javascript_function(void* view, const char* body, long length,
                                                    void* arguments, const char* world,
                                                    const char* source, void* cancellable,
                                                    void* callback, void* data) {
  CallFunction real;
  Lookup lookup;
  *(void**)&real = dlsym(RTLD_NEXT, "webkit_web_view_call_async_javascript_function");
  *(void**)&lookup = dlsym(RTLD_DEFAULT, "g_variant_lookup");
  const char* message = NULL;
  if (arguments != NULL && lookup != NULL && lookup(arguments, "message", "&s", &message) &&
      strstr(message, "\"recordingReady\"") != NULL) {
    grabKeyboard();
  }
  real(view, body, length, arguments, world, source, cancellable, callback, data);
}
