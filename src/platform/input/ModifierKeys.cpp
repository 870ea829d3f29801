/*
 * Fetches the server's vector of pressed keys and its modifier map, then looks for a keycode that
 * appears in both.
 */
#include "ModifierKeys.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <memory>

namespace brindlet {
namespace {

struct ModifierMapFree {
  void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};

}  // namespace

bool commandModifiersDown() {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) {
    return false;
  }
  Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
  char keys[32] = {};
  XQueryKeymap(display, keys);
  std::unique_ptr<XModifierKeymap, ModifierMapFree> map(XGetModifierMapping(display));
  if (!map) {
    return false;
  }
  for (int modifier : {ShiftMapIndex, ControlMapIndex, Mod1MapIndex, Mod4MapIndex}) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      // Each modifier owns a row of max_keypermod slots, with 0 marking an unused one. Keycode 50,
      // for example, is bit 2 of byte 6 in keys.
      KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
      if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace brindlet
