// The status popup of another process as the screen shows it, read on an X connection of its
// own: its window (found by _NET_WM_PID and size), whether any of it reaches the screen (mapped,
// not shaped away, not wholly outside the root window, and, where a compositor runs, not made
// wholly transparent through _NET_WM_WINDOW_OPACITY, which only a compositor honours), and
// whether its rows are drawn: the window's pixels, away from its rounded edges, are not all the
// plain material, and the material is there. The process's other windows that reach the screen are
// listed too.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace brindlet::testing {

class PopupOnScreen {
 public:
  PopupOnScreen(pid_t pid, int width, int height)
      : pid_(pid), width_(width), height_(height), display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr) {
      pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
      opacityAtom_ = XInternAtom(display_, "_NET_WM_WINDOW_OPACITY", False);
      compositorAtom_ = XInternAtom(display_, "_NET_WM_CM_S0", False);
      // Windows come and go between our requests: their errors are expected, others are not
      // ours to judge.
      previousHandler() = XSetErrorHandler(&ignoreOwnErrors);
      ownDisplay() = display_;
    }
  }
  PopupOnScreen(const PopupOnScreen&) = delete;
  PopupOnScreen& operator=(const PopupOnScreen&) = delete;
  ~PopupOnScreen() {
    if (display_ != nullptr) {
      XSync(display_, False);
      XSetErrorHandler(previousHandler());
      ownDisplay() = nullptr;
      XCloseDisplay(display_);
    }
  }

  bool connected() const { return display_ != nullptr; }

  // Every window of the process with the popup's size, shown or not.
  std::vector<Window> popupWindows() {
    std::vector<Window> found;
    if (display_ != nullptr) {
      collect(DefaultRootWindow(display_), found, true);
    }
    return found;
  }

  // Whether some of the popup is on the screen.
  bool shown() {
    for (const Window window : popupWindows()) {
      if (onScreen(window)) {
        window_ = window;
        return true;
      }
    }
    return false;
  }

  // The process's windows of any size that some of the screen shows, each as its width and
  // height.
  std::vector<std::pair<int, int>> shownWindowSizes() {
    std::vector<Window> found;
    if (display_ != nullptr) {
      collect(DefaultRootWindow(display_), found, false);
    }
    std::vector<std::pair<int, int>> sizes;
    for (const Window window : found) {
      XWindowAttributes attributes{};
      if (onScreen(window) && XGetWindowAttributes(display_, window, &attributes)) {
        sizes.emplace_back(attributes.width, attributes.height);
      }
    }
    return sizes;
  }

  // Where the popup stands, in root pixels, while it is shown.
  std::optional<std::pair<int, int>> origin() {
    Window child = 0;
    int x = 0;
    int y = 0;
    if (!window_ || !viewable(*window_) ||
        !XTranslateCoordinates(display_, *window_, DefaultRootWindow(display_), 0, 0, &x, &y,
                               &child)) {
      return std::nullopt;
    }
    return std::pair{x, y};
  }

  bool compositorRuns() { return XGetSelectionOwner(display_, compositorAtom_) != 0; }

  // Of the pixels inside the popup's rounded edges, the share that stands out from the most
  // common colour (text, check marks); 0 for a plain box, or for rows drawn with no material
  // under them. Nothing while it is not shown.
  std::optional<double> drawnShare() {
    if (!window_ || !viewable(*window_)) {
      return std::nullopt;
    }
    XImage* image = XGetImage(display_, *window_, 0, 0, unsigned(width_), unsigned(height_),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
      return std::nullopt;
    }
    constexpr int kInset = 14;     // past the corner radius and the edge's antialiasing
    constexpr int kBareBlack = 8;  // luminance; the darkest material is far above it
    std::vector<int> luminance;
    for (int y = kInset; y < height_ - kInset; ++y) {
      for (int x = kInset; x < width_ - kInset; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const int r = int((pixel >> 16) & 0xff);
        const int g = int((pixel >> 8) & 0xff);
        const int b = int(pixel & 0xff);
        luminance.push_back((r * 299 + g * 587 + b * 114) / 1000);
      }
    }
    XDestroyImage(image);
    if (luminance.empty()) {
      return std::nullopt;
    }
    std::vector<int> sorted = luminance;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const int median = sorted[sorted.size() / 2];
    // Mostly bare black: the window's transparent pixels, with no material laid under the rows.
    if (median < kBareBlack) {
      return 0;
    }
    const auto standing = std::count_if(luminance.begin(), luminance.end(), [median](int value) {
      return std::abs(value - median) > 40;
    });
    return double(standing) / double(luminance.size());
  }

 private:
  static XErrorHandler& previousHandler() {
    static XErrorHandler handler = nullptr;
    return handler;
  }
  static Display*& ownDisplay() {
    static Display* display = nullptr;
    return display;
  }
  static int ignoreOwnErrors(Display* display, XErrorEvent* event) {
    if (display == ownDisplay() || previousHandler() == nullptr) {
      return 0;
    }
    return previousHandler()(display, event);
  }

  bool onScreen(Window window) {
    return viewable(window) && !shapedAway(window) && insideRoot(window) &&
           !(compositorRuns() && transparent(window));
  }

  bool insideRoot(Window window) {
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0;
    int y = 0;
    const Window root = DefaultRootWindow(display_);
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child)) {
      return false;
    }
    const int screen = DefaultScreen(display_);
    return x < DisplayWidth(display_, screen) && y < DisplayHeight(display_, screen) &&
           x + attributes.width > 0 && y + attributes.height > 0;
  }

  bool viewable(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  bool transparent(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool none = false;
    if (XGetWindowProperty(display_, window, opacityAtom_, 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
      none = count == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == 0;
      XFree(data);
    }
    return none;
  }

  bool shapedAway(Window window) {
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles =
        XShapeGetRectangles(display_, window, ShapeBounding, &count, &ordering);
    if (rectangles != nullptr) {
      XFree(rectangles);
    }
    return count == 0;
  }

  void collect(Window top, std::vector<Window>& found, bool popupSized) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, top, &root, &parent, &children, &count)) {
      return;
    }
    for (unsigned i = 0; i < count; ++i) {
      if (popupSized ? ownedSized(children[i]) : owned(children[i])) {
        found.push_back(children[i]);
      }
      collect(children[i], found, popupSized);
    }
    if (children != nullptr) {
      XFree(children);
    }
  }

  bool ownedSized(Window window) {
    if (!owned(window)) {
      return false;
    }
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && attributes.width == width_ &&
           attributes.height == height_;
  }

  bool owned(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool owned = false;
    if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
      owned = count == 1 && format == 32 && *reinterpret_cast<long*>(data) == long(pid_);
      XFree(data);
    }
    return owned;
  }

  pid_t pid_;
  int width_;
  int height_;
  Display* display_;
  Atom pidAtom_ = 0;
  Atom opacityAtom_ = 0;
  Atom compositorAtom_ = 0;
  std::optional<Window> window_;
};

}  // namespace brindlet::testing
