#include "PrivateXConnection.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <utility>

// Xlib's per-display hook for turning wire errors into events; returning False drops the
// error before any global handler sees it. Declared here because Xlibint.h does not compile
// as C++.
extern "C" {
using WireToErrorProc = Bool (*)(Display*, XErrorEvent*, xError*);
WireToErrorProc XESetWireToError(Display* display, int errorNumber, WireToErrorProc proc);
}

namespace brindlet {

struct PrivateXConnection::Subscription::Hub {
  std::uint64_t nextId = 1;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<EventHandler>>> handlers;

  void remove(std::uint64_t id) {
    std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
  }
};

namespace {

constexpr int kRawButtonKind = 0;
constexpr int kRawMotionKind = 1;
constexpr int kFirstOwnerKind = 2;

Bool swallowError(Display*, XErrorEvent*, xError*) {
  return False;
}

const char* gdkDisplayName() {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    return gdk_display_get_name(display);
  }
  return nullptr;
}

}  // namespace

// --- Subscription ---

PrivateXConnection::Subscription::Subscription(Subscription&& other) noexcept
    : hub_(std::move(other.hub_)), id_(std::exchange(other.id_, 0)) {}

PrivateXConnection::Subscription& PrivateXConnection::Subscription::operator=(
    Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    hub_ = std::move(other.hub_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

PrivateXConnection::Subscription::~Subscription() {
  reset();
}

void PrivateXConnection::Subscription::reset() {
  if (auto hub = hub_.lock()) {
    hub->remove(id_);
  }
  hub_.reset();
  id_ = 0;
}

// --- Selection ---

PrivateXConnection::Selection::Selection(Selection&& other) noexcept
    : connection_(std::move(other.connection_)), kind_(std::exchange(other.kind_, -1)) {}

PrivateXConnection::Selection& PrivateXConnection::Selection::operator=(
    Selection&& other) noexcept {
  if (this != &other) {
    reset();
    connection_ = std::move(other.connection_);
    kind_ = std::exchange(other.kind_, -1);
  }
  return *this;
}

PrivateXConnection::Selection::~Selection() {
  reset();
}

void PrivateXConnection::Selection::reset() {
  if (auto connection = connection_.lock(); connection && kind_ >= 0) {
    connection->release(kind_);
  }
  connection_.reset();
  kind_ = -1;
}

// --- Main-loop source ---

// Like GDK's own event source: ready when the socket is readable or Xlib has already queued
// events (a round trip made elsewhere may have read them without the socket waking us).
struct PrivateXConnection::Source {
  GSource base;
  GPollFD poll;
  PrivateXConnection* owner;

  static Source* create(PrivateXConnection* owner) {
    static GSourceFuncs funcs = {prepare, check, dispatch, nullptr, nullptr, nullptr};
    auto* source = reinterpret_cast<Source*>(g_source_new(&funcs, sizeof(Source)));
    source->owner = owner;
    source->poll.fd = ConnectionNumber(owner->display_);
    source->poll.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
    source->poll.revents = 0;
    g_source_add_poll(&source->base, &source->poll);
    g_source_set_name(&source->base, "brindlet private X connection");
    g_source_attach(&source->base, nullptr);
    return source;
  }

  static gboolean prepare(GSource* base, gint* timeout) {
    *timeout = -1;
    auto* self = reinterpret_cast<Source*>(base);
    PrivateXConnection* owner = self->owner;
    if (!owner->alive_) {
      return FALSE;
    }
    if (owner->holding()) {
      // Sleep through the hold: the socket is not watched, the main loop wakes when it ends.
      self->poll.events = 0;
      *timeout = int(std::ceil((owner->holdUntil_ - MainQueue::now()) * 1000));
      return FALSE;
    }
    self->poll.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
    return XPending(owner->display_) > 0;
  }
  static gboolean check(GSource* base) {
    auto* self = reinterpret_cast<Source*>(base);
    if (self->poll.revents & (G_IO_HUP | G_IO_ERR)) {
      // The server went away; stop reading instead of spinning on a dead socket.
      self->owner->alive_ = false;
      g_source_remove_poll(base, &self->poll);
      return FALSE;
    }
    return self->owner->alive_ && !self->owner->holding() && XPending(self->owner->display_) > 0;
  }
  static gboolean dispatch(GSource* base, GSourceFunc, gpointer) {
    reinterpret_cast<Source*>(base)->owner->dispatch(/*honourHold=*/true);
    return G_SOURCE_CONTINUE;
  }
};

// --- The connection ---

std::shared_ptr<PrivateXConnection> PrivateXConnection::open() {
  Display* display = XOpenDisplay(gdkDisplayName());
  if (!display) {
    return nullptr;
  }
  return std::shared_ptr<PrivateXConnection>(new PrivateXConnection(display));
}

PrivateXConnection::PrivateXConnection(Display* display)
    : display_(display),
      root_(DefaultRootWindow(display)),
      hub_(std::make_shared<Subscription::Hub>()),
      holders_(kFirstOwnerKind, 0) {
  int event = 0;
  int error = 0;
  int opcode = 0;
  if (XQueryExtension(display_, "XInputExtension", &opcode, &event, &error)) {
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display_, &major, &minor) == Success) {
      xinputOpcode_ = opcode;
    }
  }
  if (XFixesQueryExtension(display_, &event, &error)) {
    int major = 0;
    int minor = 0;
    XFixesQueryVersion(display_, &major, &minor);
    xfixesEventBase_ = event;
  }
  // After the extensions registered their own converters, so ours win for their codes too.
  for (int code = 1; code < 256; ++code) {
    XESetWireToError(display_, code, swallowError);
  }

  source_ = Source::create(this);
}

PrivateXConnection::~PrivateXConnection() {
  g_source_destroy(&source_->base);
  g_source_unref(&source_->base);
  XCloseDisplay(display_);
}

PrivateXConnection::Subscription PrivateXConnection::subscribe(EventHandler handler) {
  std::uint64_t id = hub_->nextId++;
  hub_->handlers.emplace_back(id, std::make_shared<EventHandler>(std::move(handler)));
  return Subscription(hub_, id);
}

void PrivateXConnection::dispatchPending() {
  dispatch(/*honourHold=*/false);
}

void PrivateXConnection::dispatch(bool honourHold) {
  if (dispatching_ || !alive_) {
    return;  // a handler asked for it; the outer loop reads the rest
  }
  // A handler may drop the last outside reference to us; stay alive until the loop ends.
  auto keepAlive = weak_from_this().lock();
  auto hub = hub_;
  dispatching_ = true;
  while (!(honourHold && holding()) && XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // Whatever the server sends may follow a move of the pointer: a reading from before it
    // would place a jump where the pointer was.
    pointerThisTurn_.reset();
    bool hasCookie = event.type == GenericEvent && XGetEventData(display_, &event.xcookie);
    // Handlers may subscribe or unsubscribe while we deliver: walk a snapshot and skip the
    // ones that left meanwhile.
    auto snapshot = hub->handlers;
    for (const auto& [id, handler] : snapshot) {
      bool stillSubscribed = std::any_of(hub->handlers.begin(), hub->handlers.end(),
                                         [id](const auto& entry) { return entry.first == id; });
      if (stillSubscribed) {
        (*handler)(event);
      }
    }
    if (hasCookie) {
      XFreeEventData(display_, &event.xcookie);
    }
  }
  dispatching_ = false;
}

void PrivateXConnection::sync() {
  XSync(display_, False);
  dispatchPending();
}

void PrivateXConnection::holdEventsFor(double seconds) {
  holdUntil_ = MainQueue::now() + seconds;
}

bool PrivateXConnection::holding() {
  if (holdUntil_ > 0 && MainQueue::now() >= holdUntil_) {
    holdUntil_ = 0;
  }
  return holdUntil_ > 0;
}

std::optional<PrivateXConnection::PointerReading> PrivateXConnection::queryPointer() {
  Window rootReturn = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  PointerReading reading;
  if (!XQueryPointer(display_, root_, &rootReturn, &child, &reading.rootX, &reading.rootY, &x, &y,
                     &reading.mask)) {
    return std::nullopt;
  }
  pointerThisTurn_ = reading;
  if (!forgetPointer_.isPending()) {
    forgetPointer_ = MainQueue::async([this] { pointerThisTurn_.reset(); });
  }
  return reading;
}

std::optional<PrivateXConnection::PointerReading> PrivateXConnection::pointer() {
  return pointerThisTurn_ ? pointerThisTurn_ : queryPointer();
}

PrivateXConnection::Selection PrivateXConnection::selectRawButtonEvents() {
  if (xinputOpcode_ < 0) {
    return {};
  }
  if (holders_[kRawButtonKind]++ == 0) {
    applySelection(kRawButtonKind);
  }
  return Selection(weak_from_this(), kRawButtonKind);
}

PrivateXConnection::Selection PrivateXConnection::selectRawMotionEvents() {
  if (xinputOpcode_ < 0) {
    return {};
  }
  if (holders_[kRawMotionKind]++ == 0) {
    applySelection(kRawMotionKind);
  }
  return Selection(weak_from_this(), kRawMotionKind);
}

PrivateXConnection::Selection PrivateXConnection::selectSelectionOwnerChanges(
    unsigned long selectionAtom) {
  if (xfixesEventBase_ < 0 || selectionAtom == None) {
    return {};
  }
  auto found = std::find(ownerAtoms_.begin(), ownerAtoms_.end(), selectionAtom);
  int kind = kFirstOwnerKind + int(found - ownerAtoms_.begin());
  if (found == ownerAtoms_.end()) {
    ownerAtoms_.push_back(selectionAtom);
    holders_.push_back(0);
  }
  if (holders_[kind]++ == 0) {
    applySelection(kind);
  }
  return Selection(weak_from_this(), kind);
}

void PrivateXConnection::release(int kind) {
  if (kind < 0 || kind >= int(holders_.size()) || holders_[kind] == 0) {
    return;
  }
  if (--holders_[kind] == 0) {
    applySelection(kind);
  }
}

void PrivateXConnection::applySelection(int kind) {
  bool on = holders_[kind] > 0;
  if (kind < kFirstOwnerKind) {
    // One mask for the root carries both raw kinds.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (holders_[kRawButtonKind] > 0) {
      XISetMask(bits, XI_RawButtonPress);
      XISetMask(bits, XI_RawButtonRelease);
    }
    if (holders_[kRawMotionKind] > 0) {
      XISetMask(bits, XI_RawMotion);
    }
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display_, root_, &mask, 1);
  } else {
    XFixesSelectSelectionInput(display_, root_, ownerAtoms_[kind - kFirstOwnerKind],
                               on ? XFixesSetSelectionOwnerNotifyMask : 0);
  }
  XFlush(display_);
}

}  // namespace brindlet
