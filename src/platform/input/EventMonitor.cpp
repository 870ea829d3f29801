#include "EventMonitor.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "MainQueue.h"
#include "NotePanelInternals.h"
#include "OwnWindows.h"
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
// The main loop's clock has millisecond steps: a motion this close to its time is due.
constexpr double kClockSlack = 0.002;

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

// Bit 0 left, 1 right, 2 middle, as Desktop::pressedMouseButtons().
unsigned buttonBit(int button) {
  return button == 1 ? 1u : button == 3 ? 2u : button == 2 ? 4u : 0u;
}

unsigned buttonsIn(unsigned mask) {
  return ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u) |
         ((mask & Button2Mask) ? 4u : 0u);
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
  // The buttons as of the event being handled. Followed through the raw button events rather
  // than asked from the server, which would answer for a later moment (a quick press, move and
  // release would read as a plain move) and would cost a round trip per motion of a drag.
  unsigned held = 0;
  // Whether the press that began the current hold landed in a window of ours. X then hands
  // that window (GDK, the local monitor) every pointer event until the buttons are up, wherever
  // the pointer goes; after a press elsewhere, none, even over our windows.
  bool holdIsOurs = false;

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

  void leaveMotionUnheardWhileButtonsHeld() {
    if (held == 0) {
      return;
    }
    allMotion = false;
    motion.reset();
  }

  // The pointer came near: from here on every motion counts, this entry first.
  void pointerEntered() {
    followAllMotion();
    heldMotion = eventKindForRawPointer(RawPointerEvent::motion, 0, held);
    if (!pendingMotion.isPending()) {
      deliverMotion();  // may destroy this monitor: nothing after it
    }
  }

  // Asks the server where the pointer is (one round trip) and looks it up among our windows.
  bool pointerOverOwnWindow(bool askServerForEmbedded) {
    const auto reading = connection->queryPointer();
    return reading &&
           ownWindowTakesPointerAt(
               Screens::pointerFromRoot(reading->rootX, reading->rootY, reading->mask).location,
               askServerForEmbedded);
  }

  void onEvent(XEvent& event) {
    int opcode = connection->xinputOpcode();
    if (event.type != GenericEvent || event.xcookie.extension != opcode || !event.xcookie.data) {
      return;
    }
    Display* display = connection->display();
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
        if (wait > kClockSlack) {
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
        const bool press = event.xcookie.evtype == XI_RawButtonPress;
        const auto kind = eventKindForRawPointer(
            press ? RawPointerEvent::buttonPress : RawPointerEvent::buttonRelease, raw->detail, 0);
        const unsigned bit = buttonBit(raw->detail);
        if (bit == 0) {
          return;  // the wheel
        }
        bool ours = holdIsOurs;
        if (press) {
          followAllMotion();  // drags need every motion
          if (held == 0) {
            ours = holdIsOurs = pointerOverOwnWindow(/*askServerForEmbedded=*/true);
          }
          held |= bit;
        } else {
          held &= ~bit;
          if (held == 0) {
            holdIsOurs = false;
            followAllMotion();  // the owner decides again at the next motion
          }
        }
        if (kind && !ours) {
          deliver(*kind);  // may destroy this monitor: nothing after it
        }
        return;
      }
      default:
        return;
    }
  }

  void deliverMotion() {
    lastMotion = MainQueue::now();
    // The next motions wait in the socket until this one's interval is over: a drag wakes us
    // once per interval, however fast the mouse reports.
    connection->holdEventsFor(kMotionInterval);
    const auto kind = std::exchange(heldMotion, std::nullopt);
    // While a button is held, whose the motion is was settled by the press; without one, the
    // window under the pointer decides.
    const bool ours = held != 0 ? holdIsOurs : pointerOverOwnWindow(false);
    if (kind && !ours) {
      deliver(*kind);  // may destroy this monitor: nothing after it
    }
  }

  void deliver(EventKind kind) {
    if (maskContains(mask, kind)) {
      handler(kind, held);  // may destroy this monitor: nothing after it
    }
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
  // A hold already in progress counts as someone else's.
  const auto reading = impl->connection->queryPointer();
  impl->held = reading ? buttonsIn(reading->mask) : 0;
  return std::unique_ptr<GlobalEventMonitor>(new GlobalEventMonitor(std::move(impl)));
}

GlobalEventMonitor::GlobalEventMonitor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlobalEventMonitor::~GlobalEventMonitor() = default;

void GlobalEventMonitor::followMotionOnlyNear(const std::vector<Rect>& zones) {
  impl_->followMotionOnlyNear(zones);
}

void GlobalEventMonitor::leaveMotionUnheardWhileButtonsHeld() {
  impl_->leaveMotionUnheardWhileButtonsHeld();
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
