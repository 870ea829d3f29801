#pragma once

// Watches one process's top-level X windows from outside, on a connection of its own: when one
// is mapped or unmapped, and when its input shape changes (the fan's panel takes the mouse when
// it opens). The windows are found by _NET_WM_PID, also those the process creates later.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <set>

namespace brindlet::bench {

class WindowWatch {
 public:
  enum class Change { mapped, unmapped, inputShape };
  using Clock = std::chrono::steady_clock;

  explicit WindowWatch(pid_t pid) : pid_(pid), display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      return;
    }
    // A window may go between its creation and our first look at it.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int error = 0;
    hasShape_ = XShapeQueryExtension(display_, &shapeEvent_, &error);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    // New top-level windows: their _NET_WM_PID arrives after their creation.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    watchTree(DefaultRootWindow(display_));
    XSync(display_, False);
  }
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;
  ~WindowWatch() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  bool connected() const { return display_ != nullptr; }

  // Waits for the next change of that kind to one of the process's windows; its moment, or
  // nothing after `seconds`.
  std::optional<Clock::time_point> waitFor(Change wanted, double seconds) {
    if (display_ == nullptr) {
      return std::nullopt;
    }
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        const auto change = changeOf(event);
        if (change && *change == wanted) {
          return Clock::now();
        }
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        return std::nullopt;
      }
      pollfd watched{ConnectionNumber(display_), POLLIN, 0};
      poll(&watched, 1, static_cast<int>(left));
    }
  }

  // Forgets the changes seen so far.
  void drain() {
    if (display_ == nullptr) {
      return;
    }
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      changeOf(event);
    }
  }

 private:
  std::optional<Change> changeOf(const XEvent& event) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display_)) {
      // Watched now, judged by its process as soon as it says which one it is (it may have).
      XSelectInput(display_, event.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
      consider(event.xcreatewindow.window);
      return std::nullopt;
    }
    if (event.type == PropertyNotify && event.xproperty.atom == pidAtom_) {
      consider(event.xproperty.window);
      return std::nullopt;
    }
    if (hasShape_ && event.type == shapeEvent_ + ShapeNotify) {
      const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
      if (shape.kind == ShapeInput && ours_.contains(shape.window)) {
        return Change::inputShape;
      }
      return std::nullopt;
    }
    if (event.type == MapNotify && ours_.contains(event.xmap.window)) {
      return Change::mapped;
    }
    if (event.type == UnmapNotify && ours_.contains(event.xunmap.window)) {
      return Change::unmapped;
    }
    return std::nullopt;
  }

  void watchTree(Window window) {
    consider(window);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) {
      return;
    }
    for (unsigned i = 0; i < count; ++i) {
      watchTree(children[i]);
    }
    if (children != nullptr) {
      XFree(children);
    }
  }

  void consider(Window window) {
    if (ours_.contains(window) || processOf(window) != pid_) {
      return;
    }
    ours_.insert(window);
    XSelectInput(display_, window, StructureNotifyMask | PropertyChangeMask);
    if (hasShape_) {
      XShapeSelectInput(display_, window, ShapeNotifyMask);
    }
  }

  std::optional<pid_t> processOf(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) != Success ||
        data == nullptr) {
      return std::nullopt;
    }
    std::optional<pid_t> pid;
    if (format == 32 && items == 1) {
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
    return pid;
  }

  pid_t pid_;
  Display* display_;
  bool hasShape_ = false;
  int shapeEvent_ = 0;
  Atom pidAtom_ = 0;
  std::set<Window> ours_;
};

}  // namespace brindlet::bench
