/*
 * Reads the active window's state, process and frame from X properties, and judges whether it
 * covers a screen. The window id comes from the root window, and the rest is queried from that
 * window. Geometry is gathered in device pixels, divided by the root's scale and then moved into
 * the global space that coversScreen compares in. A missing process id or frame leaves that field
 * empty without failing the whole result.
 */
#include "FullScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <vector>

#include "Handles.h"
#include "PrivateXConnection.h"
#include "Screens.h"

namespace brindlet {
namespace {

// A format-32 property as longs (Xlib's representation); empty when absent or unreadable.
std::vector<long> readLongs(Display* display, Window window, const char* name, Atom type,
                            long maxItems) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  int status = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, maxItems,
                                  False, type, &actualType, &format, &count, &remaining, &raw);
  // Owns Xlib's buffer from here on, so a rejected property is freed as well.
  UniqueHandle<unsigned char, XFree> data(raw);
  // A property of another type or format is refused, since its bytes would be misread as longs.
  if (status != Success || !data || format != 32 || actualType != type) {
    return {};
  }
  const long* values = reinterpret_cast<const long*>(data.get());
  return std::vector<long>(values, values + count);
}

std::optional<Window> activeWindowId(PrivateXConnection& connection) {
  auto values =
      readLongs(connection.display(), connection.rootWindow(), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
  // A window manager may publish None while no window is active, so a present property is not
  // enough.
  if (values.empty() || values[0] == None) {
    return std::nullopt;
  }
  return Window(values[0]);
}

std::optional<int> processIdOf(Display* display, Window window) {
  auto values = readLongs(display, window, "_NET_WM_PID", XA_CARDINAL, 1);
  // Zero or a negative number cannot name a client's process and counts as unknown.
  if (values.empty() || values[0] <= 0) {
    return std::nullopt;
  }
  return int(values[0]);
}

// At least 1, since activeWindow divides by it.
int rootScale() {
  GdkWindow* root = gdk_get_default_root_window();
  return root ? std::max(1, gdk_window_get_scale_factor(root)) : 1;
}

// The outer frame in root (device) pixels.
std::optional<Rect> frameInRoot(PrivateXConnection& connection, Window window) {
  Display* display = connection.display();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  Window child = None;
  // The x and y in the attributes are relative to the parent, often a window manager's frame, so
  // the origin is translated to the root instead.
  if (!XTranslateCoordinates(display, window, connection.rootWindow(), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  auto extents = readLongs(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  long left = 0;
  long right = 0;
  long top = 0;
  long bottom = 0;
  // Left, right, top, bottom; with anything but four values the frame is the bare client area.
  if (extents.size() == 4) {
    left = extents[0];
    right = extents[1];
    top = extents[2];
    bottom = extents[3];
  }
  // A client at (100, 130) of 800 x 600 with extents 5, 5, 30, 5 gives a frame at (95, 100) of 810
  // x 635.
  return Rect{double(x - left), double(y - top), double(attributes.width + left + right),
              double(attributes.height + top + bottom)};
}

}  // namespace

bool ActiveWindow::coversScreen(const Rect& screen) const {
  // One unit of slack on each test absorbs rounding from the scale division: on a 1920 wide screen
  // starting at 0, a frame at x 1 with width 1919 still passes.
  if (frame && frame->minX() <= screen.minX() + 1 && frame->maxY() >= screen.maxY() - 1 &&
      frame->width >= screen.width - 1 && frame->height >= screen.height - 1) {
    return true;
  }
  // The full-screen state counts for a screen the frame touches, so a window on one monitor does
  // not cover its neighbour. With no frame known it counts for whichever screen is asked about.
  return fullScreenState && (!frame || frame->intersects(screen));
}

std::optional<ActiveWindow> activeWindow(PrivateXConnection& connection) {
  auto window = activeWindowId(connection);
  if (!window) {
    return std::nullopt;
  }
  Display* display = connection.display();
  ActiveWindow result;
  result.window = *window;
  result.processId = processIdOf(display, *window);
  Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  // The state is a set of atoms in no fixed order, so the flag is gathered over all those read.
  for (long state : readLongs(display, *window, "_NET_WM_STATE", XA_ATOM, 64)) {
    result.fullScreenState = result.fullScreenState || Atom(state) == fullScreen;
  }
  if (auto root = frameInRoot(connection, *window)) {
    double scale = rootScale();
    // At scale 2 a frame 3840 device pixels wide becomes 1920 logical units.
    Rect logical{root->x / scale, root->y / scale, root->width / scale, root->height / scale};
    result.frame = Screens::rootCoordinates().fromRoot(logical);
  }
  return result;
}

// Skips the geometry and state queries that activeWindow makes, for callers that need the process
// alone.
std::optional<int> frontmostProcessId(PrivateXConnection& connection) {
  auto window = activeWindowId(connection);
  return window ? processIdOf(connection.display(), *window) : std::nullopt;
}

}  // namespace brindlet
