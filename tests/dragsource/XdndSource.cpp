// A bare X client that drags by the XDND protocol itself, so it can offer what no toolkit would:
// a type list of any length, or data it never sends. Its drag starts when button 1 is pressed in
// its window and follows the pointer until the release.
//   --at X,Y      where its window goes (root coordinates)
//   --uri URI     a URI of the text/uri-list (repeatable)
//   --filler N    N made-up types listed before text/uri-list
//   --filler-after N  and N after it (none by default: text/uri-list comes last)
//   --silent      never answers a request for the data
//   --catcher     also a window along the top edge of the screen, under everything else, that
//                 reports the clicks it gets
// Prints "ready X Y WIDTH HEIGHT" once shown; per drag, "status ACCEPTED MILLISECONDS" for the
// first answer after each enter (the time since its first position), "dropped", "finished
// ACCEPTED" and "ended"; "clicked X Y" for each click on the catcher.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The filler counts say how many made-up types go before and after the real one.
struct Options {
  int x = 100;
  int y = 400;
  std::vector<std::string> uris;
  long filler = 0;
  long fillerAfter = 0;
  bool silent = false;
  bool catcher = false;
};

// The atoms are interned once, up front; False makes the server create a name it does not know
// yet.
struct Atoms {
  Atom aware, proxy, enter, position, status, leave, drop, finished, selection, typeList, copy,
      uriList;
  explicit Atoms(Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        proxy(XInternAtom(d, "XdndProxy", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        leave(XInternAtom(d, "XdndLeave", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        typeList(XInternAtom(d, "XdndTypeList", False)),
        copy(XInternAtom(d, "XdndActionCopy", False)),
        uriList(XInternAtom(d, "text/uri-list", False)) {}
};

// Xlib's default handler ends the process on a protocol error. With this one the failed call just
// returns its failure.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// Flushed line by line, so a reader on a pipe sees each event as it happens.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Puts a space before every number, so the result can follow a keyword directly: {1, 23} gives " 1
// 23".
std::string words(std::initializer_list<long> numbers) {
  std::string text;
  for (long number : numbers) {
    text += " " + std::to_string(number);
  }
  return text;
}

// Runs a drag from X events. A press claims the selection and grabs the pointer, motion finds the
// target and sends it positions, and the release drops or leaves. A new position waits until the
// target has answered the last one, so the flags below record where that exchange stands.
class Source {
 public:
  Source(Display* display, Options options)
      : d_(display), atoms_(display), options_(std::move(options)) {}

  // Builds the type list, creates the windows, announces the position and then handles events
  // without ever returning.
  void run() {
    types_ = fillerTypes("before", options_.filler);
    types_.push_back(atoms_.uriList);
    const auto after = fillerTypes("after", options_.fillerAfter);
    types_.insert(types_.end(), after.begin(), after.end());
    const Window root = DefaultRootWindow(d_);
    if (options_.catcher) {
      catcher_ =
          overrideRedirectWindow(0, 0, DisplayWidth(d_, DefaultScreen(d_)), 40, ButtonPressMask);
      // The window was mapped raised, so it has to be lowered afterwards to lie under the others.
      XLowerWindow(d_, catcher_);
    }
    window_ = overrideRedirectWindow(options_.x, options_.y, 160, 160,
                                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    // Waits until the server has processed the creation and mapping before "ready" is printed.
    XSync(d_, False);
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(d_, window_, root, 0, 0, &x, &y, &child);
    say("ready" + words({x, y, 160, 160}));
    for (;;) {
      XEvent event;
      XNextEvent(d_, &event);
      handle(event);
    }
  }

 private:
  // Names run from 0, as in "application/x-brindlet-filler-before-0", and the two groups differ by
  // their middle word. A count of zero or less gives an empty list.
  std::vector<Atom> fillerTypes(const std::string& where, long count) {
    std::vector<std::string> names;
    for (long i = 0; i < count; ++i) {
      names.push_back("application/x-brindlet-filler-" + where + "-" + std::to_string(i));
    }
    std::vector<char*> raw;
    for (auto& name : names) {
      raw.push_back(name.data());
    }
    // In batches: one call for all would take Xlib minutes.
    constexpr std::size_t kBatch = 1000;
    std::vector<Atom> atoms(names.size());
    for (std::size_t at = 0; at < names.size(); at += kBatch) {
      // The last batch may be short: 2500 names go as 1000, 1000 and 500.
      const std::size_t count = std::min(kBatch, names.size() - at);
      XInternAtoms(d_, raw.data() + at, int(count), False, atoms.data() + at);
    }
    return atoms;
  }

  // Override-redirect keeps the window manager from moving or framing the window, so it appears at
  // the coordinates asked for.
  Window overrideRedirectWindow(int x, int y, int width, int height, long mask) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = mask;
    attributes.background_pixel = BlackPixel(d_, DefaultScreen(d_));
    Window window = XCreateWindow(d_, DefaultRootWindow(d_), x, y, unsigned(width),
                                  unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
    XMapRaised(d_, window);
    return window;
  }

  // Reads a single 32-bit value from a property. The result is empty if the property is absent,
  // has another format or cannot be read, for instance because the window has gone.
  std::optional<Window> windowProperty(Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<Window> value;
    if (XGetWindowProperty(d_, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
      // Xlib returns 32-bit items as an array of long, even where long has 64 bits.
      value = Window(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
      XFree(data);
    }
    return value;
  }

  // The topmost window under the point that takes drops, as a toolkit's source finds it.
  Window targetAt(int x, int y) {
    const Window root = DefaultRootWindow(d_);
    Window parent = root;
    for (;;) {
      // Each round goes one level down to the child under the point. Windows without XdndAware,
      // such as a frame, are passed through; the first one that has it wins, and reaching the
      // bottom without one gives None.
      int innerX = 0;
      int innerY = 0;
      Window child = None;
      if (!XTranslateCoordinates(d_, root, parent, x, y, &innerX, &innerY, &child) ||
          child == None) {
        return None;
      }
      if (windowProperty(child, atoms_.aware)) {
        return child;
      }
      parent = child;
    }
  }

  // The message names target_ as its window even when it is delivered to a proxy. Its first field
  // is always this source's window, so callers give only the other four.
  void send(Atom type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target_;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(d_, deliverTo_, False, NoEventMask, &event);
    XFlush(d_);
  }

  void sendPosition() {
    // Set at the first position after an enter and then kept, so the reported time covers the
    // whole wait for the first answer.
    if (!firstPosition_) {
      firstPosition_ = Clock::now();
    }
    // The root coordinates share one field, x in the upper half: 300,200 becomes 300 * 65536 + 200
    // = 19661000.
    send(atoms_.position, 0, (long(x_) << 16) | y_, long(time_), long(atoms_.copy));
    awaitingStatus_ = true;
    positionPending_ = false;
  }

  // Updates the target for a new pointer position. The coordinates and time are stored before
  // anything is sent, because sendPosition reads them from the members.
  void moveTo(int x, int y, Time time) {
    x_ = x;
    y_ = y;
    time_ = time;
    const Window target = targetAt(x, y);
    if (target != target_) {
      if (target_ != None) {
        // Must come before target_ is replaced, since send addresses the current target.
        send(atoms_.leave, 0, 0, 0, 0);
      }
      target_ = target;
      deliverTo_ = target != None ? windowProperty(target, atoms_.proxy).value_or(target) : None;
      // A new target starts a fresh exchange: nothing the previous one answered counts for it.
      accepted_ = false;
      awaitingStatus_ = false;
      answered_ = false;
      firstPosition_.reset();
      if (target_ != None) {
        // The enter message has room for three types. With "--filler 2" the URI list is the third
        // and fits; with "--filler 3" it is the fourth, so the bit is set and the target has to
        // read XdndTypeList.
        const long more = types_.size() > 3 ? 1 : 0;
        auto type = [&](std::size_t i) { return i < types_.size() ? long(types_[i]) : 0L; };
        // The protocol version, 5, goes in the top byte and the more-types flag in bit 0: four
        // types give 0x5000001. Unused type slots are 0.
        send(atoms_.enter, (5L << 24) | more, type(0), type(1), type(2));
      }
    }
    if (target_ == None) {
      return;
    }
    if (awaitingStatus_) {
      // Positions are not queued: only the latest is kept, and it goes out when the status
      // arrives.
      positionPending_ = true;
    } else {
      sendPosition();
    }
  }

  void start(const XButtonEvent& press) {
    dragging_ = true;
    // Written before any enter is sent, so a target told of more types finds the list. Xlib
    // expects format 32 data as longs, which is how the atoms are stored.
    XChangeProperty(d_, window_, atoms_.typeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types_.data()), int(types_.size()));
    XSetSelectionOwner(d_, atoms_.selection, window_, press.time);
    // With the grab, motion and the release reach this window wherever the pointer is. The press
    // time is used here and for the selection, tying both to that click.
    XGrabPointer(d_, window_, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, press.time);
    XFlush(d_);
  }

  // Drops only on a target that has accepted and owes no answer; any other target gets a leave,
  // even if its status is still on the way.
  void release(const XButtonEvent& event) {
    dragging_ = false;
    XUngrabPointer(d_, event.time);
    if (target_ != None && accepted_ && !awaitingStatus_) {
      send(atoms_.drop, 0, long(event.time), 0, 0);
      say("dropped");
      // target_ stays set here, so messages can still be matched to it until the finished message
      // clears it.
      return;  // ends with XdndFinished
    }
    if (target_ != None) {
      send(atoms_.leave, 0, 0, 0, 0);
    }
    target_ = None;
    say("ended");
  }

  // Answers a request for the dragged data. The reply starts with property None, which means
  // refusal, and only a request for the URI list changes that; a filler type is offered but
  // refused.
  void answer(const XSelectionRequestEvent& request) {
    if (options_.silent) {
      return;
    }
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.time = request.time;
    notify.xselection.property = None;
    if (request.target == atoms_.uriList) {
      std::string list;
      for (const auto& uri : options_.uris) {
        // Each URI ends with CR LF, the last one included.
        list += uri + "\r\n";
      }
      // Older requestors may leave the property out; by convention the target's name then serves
      // as the property.
      const Atom property = request.property != None ? request.property : request.target;
      XChangeProperty(d_, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
      notify.xselection.property = property;
    }
    XSendEvent(d_, request.requestor, False, NoEventMask, &notify);
    XFlush(d_);
  }

  void message(const XClientMessageEvent& message) {
    // The first field names the window that answers. A late status from a window the pointer has
    // left does not match and is ignored.
    if (message.message_type == atoms_.status && Window(message.data.l[0]) == target_) {
      accepted_ = (message.data.l[1] & 1) != 0;
      awaitingStatus_ = false;
      // Only the first answer after an enter is printed; later ones still update accepted_.
      if (!answered_ && firstPosition_) {
        answered_ = true;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *firstPosition_);
        say("status" + words({accepted_ ? 1 : 0, long(waited.count())}));
      }
      // Sends the position held back meanwhile, unless the button has been released.
      if (positionPending_ && dragging_) {
        sendPosition();
      }
    } else if (message.message_type == atoms_.finished) {
      say("finished" + words({(message.data.l[1] & 1) != 0 ? 1 : 0}));
      target_ = None;
      say("ended");
    }
  }

  void handle(const XEvent& event) {
    switch (event.type) {
      case ButtonPress:
        // Without --catcher, catcher_ is None and matches no event. On the catcher a press of any
        // button is reported and starts no drag.
        if (event.xbutton.window == catcher_) {
          say("clicked" + words({event.xbutton.x_root, event.xbutton.y_root}));
        } else if (event.xbutton.button == Button1 && !dragging_) {
          start(event.xbutton);
        }
        break;
      case MotionNotify:
        if (dragging_) {
          // Root coordinates are used because the pointer is usually outside the window during a
          // drag.
          moveTo(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
        }
        break;
      case ButtonRelease:
        if (dragging_ && event.xbutton.button == Button1) {
          release(event.xbutton);
        }
        break;
      case SelectionRequest:
        answer(event.xselectionrequest);
        break;
      case ClientMessage:
        message(event.xclient);
        break;
      default:
        break;
    }
  }

  Display* d_;
  Atoms atoms_;
  Options options_;
  // In the order offered; the first three also go into the enter message.
  std::vector<Atom> types_;
  Window window_ = None;
  Window catcher_ = None;
  Window target_ = None;
  // The target's proxy window if it names one, otherwise the target itself.
  Window deliverTo_ = None;
  bool dragging_ = false;
  bool accepted_ = false;
  bool awaitingStatus_ = false;
  bool positionPending_ = false;
  bool answered_ = false;
  std::optional<Clock::time_point> firstPosition_;
  int x_ = 0;
  int y_ = 0;
  Time time_ = CurrentTime;
};

}  // namespace

// Exits with 2 for a bad argument and 1 without a display; otherwise it runs until it is ended
// from outside.
int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--at" && i + 1 < argc) {
      std::sscanf(argv[++i], "%d,%d", &options.x, &options.y);
    } else if (arg == "--uri" && i + 1 < argc) {
      options.uris.emplace_back(argv[++i]);
    } else if (arg == "--filler" && i + 1 < argc) {
      // Text that is not a number counts as 0, so no filler is added.
      options.filler = std::atol(argv[++i]);
    } else if (arg == "--filler-after" && i + 1 < argc) {
      options.fillerAfter = std::atol(argv[++i]);
    } else if (arg == "--silent") {
      options.silent = true;
    } else if (arg == "--catcher") {
      options.catcher = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  // Windows under the pointer may go while we look at them.
  XSetErrorHandler(ignoreErrors);
  Source(display, std::move(options)).run();
  return 0;
}
