/*
 * Receives the drag messages meant for our windows on the private connection and passes them on to
 * those windows, shortening long type lists on the way. The constructor creates a proxy window and
 * subscribes to events; relayFor() then points a realized window at that proxy through its
 * XdndProxy property. A drag message arrives in onEvent, an enter goes through boundTypes, and the
 * result is sent to the real window. The destructor takes the properties back before the proxy
 * disappears.
 */
#include "XdndRelay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "PrivateXConnection.h"

namespace brindlet {
namespace {

constexpr long kXdndVersion = 5;
// The flag bit in the enter message's data.l[1]: the full list of types is in the source's
// XdndTypeList property.
constexpr long kMoreThanThreeTypes = 1;

struct XFreeDeleter {
  void operator()(unsigned char* data) const { XFree(data); }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

}  // namespace

struct XdndRelay::Impl {
  std::shared_ptr<PrivateXConnection> connection;
  Display* display = nullptr;
  Window proxy = None;
  Atom proxyAtom = None;
  Atom awareAtom = None;
  Atom typeListAtom = None;
  Atom enterAtom = None;
  std::vector<Atom> messageAtoms;
  // One list per kind, best type first; boundTypes relies on that order.
  std::vector<std::vector<Atom>> wanted;
  std::vector<Window> windows;
  PrivateXConnection::Subscription subscription;

  Atom intern(const char* name) const { return XInternAtom(display, name, False); }

  // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the address of
  // one long is one item.
  void setWindowProperty(Window window, Atom property, Atom type, long value) {
    XChangeProperty(display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }

  // The first types of the source's list, and whether there are more; nothing when unreadable.
  std::optional<std::pair<std::vector<Atom>, bool>> typesOf(Window source) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // The length is in 32-bit units, one per atom, so at most kMaxReadTypes atoms come back.
    // `after` is the number of bytes left unread; above 0 means the list goes on.
    const int status = XGetWindowProperty(display, source, typeListAtom, 0, kMaxReadTypes, False,
                                          XA_ATOM, &type, &format, &count, &after, &raw);
    // Owned before the checks, so the early return frees it too.
    XData data(raw);
    if (status != Success || data == nullptr || type != XA_ATOM || format != 32) {
      return std::nullopt;
    }
    const auto* atoms = reinterpret_cast<const unsigned long*>(data.get());
    return std::make_pair(std::vector<Atom>(atoms, atoms + count), after > 0);
  }

  // An entering drag with a list longer than we read announces only the best type of each kind
  // found among its first ones (or, unreadable, among the three it carries).
  void boundTypes(XClientMessageEvent& enter) const {
    // Without the flag the message itself carries all the types, at most three, and there is
    // nothing to shorten.
    if ((enter.data.l[1] & kMoreThanThreeTypes) == 0) {
      return;
    }
    auto read = typesOf(Window(enter.data.l[0]));
    if (read && !read->second) {
      return;  // short enough for GDK to read whole
    }
    const std::vector<Atom> offered =
        read ? read->first
             : std::vector<Atom>{Atom(enter.data.l[2]), Atom(enter.data.l[3]),
                                 Atom(enter.data.l[4])};
    std::vector<Atom> kept;
    for (const auto& kind : wanted) {
      // Searches in our order, not the source's: with png before tiff in `wanted`, an offer of
      // tiff, png keeps png.
      const auto best = std::find_if(kind.begin(), kind.end(), [&](Atom type) {
        return std::find(offered.begin(), offered.end(), type) != offered.end();
      });
      if (best != kind.end() && kept.size() < 3) {
        kept.push_back(*best);
      }
    }
    // Unused slots must be None. With the flag cleared as well, the receiver takes its types from
    // these three slots and leaves the long property alone.
    kept.resize(3, None);
    enter.data.l[1] &= ~kMoreThanThreeTypes;
    for (int i = 0; i < 3; ++i) {
      enter.data.l[2 + i] = long(kept[std::size_t(i)]);
    }
  }

  void onEvent(XEvent& event) {
    if (event.type != ClientMessage) {
      return;
    }
    // A copy, so the changes made for an enter do not touch the event as dispatched.
    XClientMessageEvent message = event.xclient;
    const Window target = message.window;
    // The message arrives at the proxy, but its window field still names the real target, which
    // must be one given to relayFor().
    if (std::find(messageAtoms.begin(), messageAtoms.end(), message.message_type) ==
            messageAtoms.end() ||
        std::find(windows.begin(), windows.end(), target) == windows.end()) {
      return;
    }
    if (message.message_type == enterAtom) {
      boundTypes(message);
    }
    XEvent relayed{};
    relayed.xclient = message;
    relayed.xclient.send_event = True;
    // With an empty event mask the server delivers to the client that created the window, here
    // GDK's connection. XSendEvent does not look at XdndProxy, so the message does not come back
    // to us.
    XSendEvent(display, target, False, NoEventMask, &relayed);
    XFlush(display);
  }
};

XdndRelay::XdndRelay(std::shared_ptr<PrivateXConnection> connection,
                     const std::vector<std::vector<std::string>>& wanted)
    : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.connection = std::move(connection);
  impl.display = impl.connection->display();
  impl.proxyAtom = impl.intern("XdndProxy");
  impl.awareAtom = impl.intern("XdndAware");
  impl.typeListAtom = impl.intern("XdndTypeList");
  impl.enterAtom = impl.intern("XdndEnter");
  // Status and finished go from GDK to the source directly.
  impl.messageAtoms = {impl.enterAtom, impl.intern("XdndPosition"), impl.intern("XdndLeave"),
                       impl.intern("XdndDrop")};
  for (const auto& names : wanted) {
    std::vector<Atom>& kind = impl.wanted.emplace_back();
    for (const auto& name : names) {
      kind.push_back(impl.intern(name.c_str()));
    }
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // Never mapped: it only carries the properties and receives messages, which reach this
  // connection because it created the window.
  impl.proxy = XCreateWindow(impl.display, Window(impl.connection->rootWindow()), -1, -1, 1, 1, 0,
                             0, InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
  // Sources look for the version on the proxy, and some check that it names itself.
  impl.setWindowProperty(impl.proxy, impl.awareAtom, XA_ATOM, kXdndVersion);
  impl.setWindowProperty(impl.proxy, impl.proxyAtom, XA_WINDOW, long(impl.proxy));
  Impl* raw = impl_.get();
  impl.subscription = impl.connection->subscribe([raw](XEvent& event) { raw->onEvent(event); });
  XFlush(impl.display);
}

XdndRelay::~XdndRelay() {
  // Events stop first, then the windows stop naming the proxy, and only then is it destroyed, so
  // that no property is left pointing at a dead window.
  impl_->subscription.reset();
  for (Window window : impl_->windows) {
    XDeleteProperty(impl_->display, window, impl_->proxyAtom);
  }
  XDestroyWindow(impl_->display, impl_->proxy);
  XFlush(impl_->display);
}

void XdndRelay::relayFor(GtkWidget* realized) {
  // The widget must be realized, since the XID is read from its GdkWindow.
  const Window window = GDK_WINDOW_XID(gtk_widget_get_window(realized));
  // The window was made on GDK's connection: the server must know it before ours names it.
  gdk_display_sync(gtk_widget_get_display(realized));
  // A repeated call for the same window adds no second entry but sets the property again.
  if (std::find(impl_->windows.begin(), impl_->windows.end(), window) == impl_->windows.end()) {
    impl_->windows.push_back(window);
  }
  impl_->setWindowProperty(window, impl_->proxyAtom, XA_WINDOW, long(impl_->proxy));
  XFlush(impl_->display);
}

}  // namespace brindlet
