#include "EventMonitor.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "MainQueue.h"
#include "NotePanelInternals.h"
#include "PointerEntryStrips.h"
#include "PrivateXConnection.h"
#include "Screens.h"

namespace brindlet {

std::optional<EventKind> eventKindForRawPointer(RawPointerEvent event, int button,
                                                unsigned pressedButtons) {
  switch (event) {
    case RawPointerEvent::motion:
      if (pressedButtons & 1u) {
        return EventKind::leftMouseDragged;
      }
      if (pressedButtons & 2u) {
        return EventKind::rightMouseDragged;
      }
      return EventKind::mouseMoved;
    case RawPointerEvent::buttonPress:
      if (button == 1) {
        return EventKind::leftMouseDown;
      }
      if (button == 3) {
        return EventKind::rightMouseDown;
      }
      return std::nullopt;
    case RawPointerEvent::buttonRelease:
      if (button == 1) {
        return EventKind::leftMouseUp;
      }
      if (button == 3) {
        return EventKind::rightMouseUp;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

WindowIdentity windowIdentity(const NotePanel& panel) {
  return panelWindow(panel);
}

// --- Global monitor ---

namespace {

// A fast mouse sends hundreds of motions a second; the shell hears at most this many, the last
// one of each interval coming late rather than not at all.
constexpr double kMotionInterval = 1.0 / 60;

bool isRawMotion(const XEvent& event, int opcode) {
  return event.type == GenericEvent && event.xgeneric.extension == opcode &&
         event.xgeneric.evtype == XI_RawMotion;
}

// Another motion already waiting makes this one stale; reporting only the last keeps the work
// per burst small (a fast mouse sends hundreds a second).
bool anotherMotionQueued(Display* display, int opcode) {
  if (XEventsQueued(display, QueuedAlready) == 0) {
    return false;
  }
  XEvent next;
  XPeekEvent(display, &next);
  return isRawMotion(next, opcode);
}

unsigned buttonsHeld(Display* display, unsigned long root) {
  Window rootReturn = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask)) {
    return 0;
  }
  return ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u);
}

// True when GDK finds one of our windows under the pointer: such events go to our windows and
// reach the local monitor instead.
bool pointerOverOwnWindow() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    return false;
  }
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  return pointer && gdk_device_get_window_at_position(pointer, nullptr, nullptr) != nullptr;
}

}  // namespace

struct GlobalEventMonitor::Impl {
  std::shared_ptr<PrivateXConnection> connection;
  EventMask mask = 0;
  Handler handler;
  PrivateXConnection::Selection buttons;
  PrivateXConnection::Selection motion;
  bool allMotion = false;
  std::unique_ptr<PointerEntryStrips> strips;
  ScreenChangeSubscription screenChanges;
  PrivateXConnection::Subscription subscription;
  // Left (bit 0) and right (bit 1) as of the event being handled. Followed through the raw
  // button events rather than asked from the server, which would answer for a later moment
  // (a quick press, move and release would read as a plain move).
  unsigned held = 0;

  double lastMotion = -1;
  // A motion held back to keep to the interval, with its kind as of its arrival.
  std::optional<EventKind> heldMotion;
  ScheduledWork pendingMotion;
  // Cleared when the monitor goes, so a handler that removes it ends the work in hand.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  ~Impl() { *alive = false; }

  void followAllMotion() {
    if (allMotion) {
      return;
    }
    allMotion = true;
    strips->hide();
    motion = connection->selectRawMotionEvents();
  }

  void followMotionOnlyNear(const std::vector<Rect>& zones) {
    if (held != 0 || zones.empty()) {
      return;
    }
    allMotion = false;
    motion.reset();
    strips->show(zones);
  }

  // The pointer came near: from here on every motion counts, this entry first.
  void pointerEntered() {
    followAllMotion();
    heldMotion = eventKindForRawPointer(RawPointerEvent::motion, 0, held);
    if (!pendingMotion.isPending()) {
      deliverMotion();  // may destroy this monitor: nothing after it
    }
  }

  void track(int button, bool down) {
    unsigned bit = button == 1 ? 1u : button == 3 ? 2u : 0u;
    held = down ? (held | bit) : (held & ~bit);
  }

  void onEvent(XEvent& event) {
    int opcode = connection->xinputOpcode();
    if (event.type != GenericEvent || event.xcookie.extension != opcode || !event.xcookie.data) {
      return;
    }
    Display* display = connection->display();
    std::optional<EventKind> kind;
    switch (event.xcookie.evtype) {
      case XI_RawMotion: {
        if (anotherMotionQueued(display, opcode)) {
          return;
        }
        heldMotion = eventKindForRawPointer(RawPointerEvent::motion, 0, held);
        if (pendingMotion.isPending()) {
          return;
        }
        const double wait = lastMotion + kMotionInterval - MainQueue::now();
        if (wait > 0) {
          pendingMotion = MainQueue::asyncAfter(wait, [this] { deliverMotion(); });
          return;
        }
        deliverMotion();  // may destroy this monitor: nothing after it
        return;
      }
      case XI_RawButtonPress:
      case XI_RawButtonRelease: {
        // A motion held back comes first, as it happened first.
        if (pendingMotion.isPending()) {
          pendingMotion.cancel();
          const std::weak_ptr<bool> stillHere = alive;
          deliverMotion();
          if (stillHere.expired() || !*stillHere.lock()) {
            return;
          }
        }
        auto* raw = static_cast<XIRawEvent*>(event.xcookie.data);
        bool press = event.xcookie.evtype == XI_RawButtonPress;
        if (press) {
          followAllMotion();  // drags need every motion
        }
        track(raw->detail, press);
        kind = eventKindForRawPointer(
            press ? RawPointerEvent::buttonPress : RawPointerEvent::buttonRelease, raw->detail, 0);
        break;
      }
      default:
        return;
    }
    deliver(kind);
  }

  void deliverMotion() {
    lastMotion = MainQueue::now();
    deliver(std::exchange(heldMotion, std::nullopt));
  }

  void deliver(std::optional<EventKind> kind) {
    if (!kind || !maskContains(mask, *kind) || pointerOverOwnWindow()) {
      return;
    }
    handler(*kind);  // may destroy this monitor: nothing after it
  }
};

std::unique_ptr<GlobalEventMonitor> GlobalEventMonitor::install(
    std::shared_ptr<PrivateXConnection> connection, EventMask mask, Handler handler) {
  if (!connection || connection->xinputOpcode() < 0) {
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->connection = std::move(connection);
  impl->mask = mask;
  impl->handler = std::move(handler);
  Impl* raw = impl.get();
  impl->subscription = impl->connection->subscribe([raw](XEvent& event) { raw->onEvent(event); });
  impl->strips =
      std::make_unique<PointerEntryStrips>(impl->connection, [raw] { raw->pointerEntered(); });
  impl->screenChanges = Screens::observeChanges([raw] { raw->followAllMotion(); });
  impl->buttons = impl->connection->selectRawButtonEvents();
  impl->followAllMotion();
  impl->held = buttonsHeld(impl->connection->display(), impl->connection->rootWindow());
  return std::unique_ptr<GlobalEventMonitor>(new GlobalEventMonitor(std::move(impl)));
}

GlobalEventMonitor::GlobalEventMonitor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlobalEventMonitor::~GlobalEventMonitor() = default;

void GlobalEventMonitor::followMotionOnlyNear(const std::vector<Rect>& zones) {
  impl_->followMotionOnlyNear(zones);
}

void GlobalEventMonitor::followAllMotion() {
  impl_->followAllMotion();
}

bool GlobalEventMonitor::followsAllMotion() const {
  return impl_->allMotion;
}

// --- Local monitor ---

namespace {

ModifierFlags modifiersOf(GdkModifierType state) {
  return {(state & GDK_CONTROL_MASK) != 0, (state & GDK_MOD1_MASK) != 0,
          (state & GDK_SHIFT_MASK) != 0, (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0};
}

WindowIdentity identityOf(GdkWindow* window) {
  if (!window) {
    return nullptr;
  }
  gpointer widget = nullptr;
  gdk_window_get_user_data(gdk_window_get_toplevel(window), &widget);
  return widget;
}

}  // namespace

LocalEventMonitor::LocalEventMonitor(EventMask mask, Handler handler)
    : mask_(mask), handler_(std::move(handler)) {
  gdk_event_handler_set(
      [](GdkEvent* event, gpointer self) { static_cast<LocalEventMonitor*>(self)->handle(event); },
      this, nullptr);
}

LocalEventMonitor::~LocalEventMonitor() {
  gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                        nullptr);
}

void LocalEventMonitor::handle(void* gdkEvent) {
  auto* event = static_cast<GdkEvent*>(gdkEvent);
  std::optional<LocalEvent> local;
  auto mouse = [&](EventKind kind, unsigned button, double rootX, double rootY, guint32 time) {
    local = LocalEvent{};
    local->kind = kind;
    local->button = button;
    local->rootX = rootX;
    local->rootY = rootY;
    local->time = time;
  };
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
      const GdkEventButton& b = event->button;
      bool press = event->type == GDK_BUTTON_PRESS;
      auto kind = eventKindForRawPointer(
          press ? RawPointerEvent::buttonPress : RawPointerEvent::buttonRelease, int(b.button), 0);
      if (kind) {
        mouse(*kind, b.button, b.x_root, b.y_root, b.time);
      }
      break;
    }
    case GDK_MOTION_NOTIFY: {
      const GdkEventMotion& m = event->motion;
      unsigned buttons =
          ((m.state & GDK_BUTTON1_MASK) ? 1u : 0u) | ((m.state & GDK_BUTTON3_MASK) ? 2u : 0u);
      mouse(*eventKindForRawPointer(RawPointerEvent::motion, 0, buttons), 0, m.x_root, m.y_root,
            m.time);
      break;
    }
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE: {
      const GdkEventKey& k = event->key;
      bool press = event->type == GDK_KEY_PRESS;
      local = LocalEvent{};
      local->kind =
          k.is_modifier ? EventKind::flagsChanged : (press ? EventKind::keyDown : EventKind::keyUp);
      local->keyval = k.keyval;
      local->keycode = k.hardware_keycode;
      local->modifiers = modifiersOf(GdkModifierType(k.state));
      local->time = k.time;
      // X sends auto-repeat as further presses without releases.
      if (press) {
        local->isRepeat = !keysDown_.insert(k.hardware_keycode).second;
      } else {
        keysDown_.erase(k.hardware_keycode);
      }
      break;
    }
    case GDK_FOCUS_CHANGE:
      if (!event->focus_change.in) {
        keysDown_.clear();  // releases after losing focus never reach us
      }
      break;
    default:
      break;
  }
  if (local && maskContains(mask_, local->kind)) {
    local->window = identityOf(event->any.window);
    if (handler_(*local)) {
      return;
    }
  }
  gtk_main_do_event(event);
}

}  // namespace brindlet
