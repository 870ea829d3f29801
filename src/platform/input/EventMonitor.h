#pragma once

// Event monitors. The global one hears pointer activity anywhere on the display (XInput2 raw
// events on our private connection) and reports its kind and the buttons held: read the
// position from the desktop when it is needed, never from the event. The local one sees every
// event of our own windows before GTK dispatches it and may swallow it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Geometry.h"

namespace brindlet {

class NotePanel;
class PrivateXConnection;

// Numbered like the platform's event types, so masks such as 0xEE and 0x1CE6 read the same.
enum class EventKind : int {
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  leftMouseDragged = 6,
  rightMouseDragged = 7,
  keyDown = 10,
  keyUp = 11,
  flagsChanged = 12,
};

using EventMask = std::uint64_t;
constexpr EventMask eventMaskOf(EventKind kind) {
  return EventMask{1} << int(kind);
}
constexpr bool maskContains(EventMask mask, EventKind kind) {
  return (mask & eventMaskOf(kind)) != 0;
}

// Which kind a raw pointer event is, given the buttons held right after it (bit 0 left, bit 1
// right). Nothing for buttons other than left and right.
enum class RawPointerEvent { motion, buttonPress, buttonRelease };
std::optional<EventKind> eventKindForRawPointer(RawPointerEvent event, int button,
                                                unsigned pressedButtons);

// The window an event belongs to, comparable with windowIdentity(panel). Null for none.
using WindowIdentity = const void*;
WindowIdentity windowIdentity(const NotePanel& panel);

// Other applications' pointer events.
class GlobalEventMonitor {
 public:
  // With the buttons held as of the event (bit 0 left, 1 right, 2 middle), as the raw button
  // events told them: a drag costs no request to the server.
  using Handler = std::function<void(EventKind kind, unsigned buttons)>;

  // Null when the connection lacks XInput 2.2. Events outside `mask` are not reported, nor
  // events that go to one of our own windows (the local monitor gets those): without a button
  // held, those under the pointer; while one is held, all of them when the press was in one of
  // our windows, else none. Motions come at most 60 times a second.
  static std::unique_ptr<GlobalEventMonitor> install(std::shared_ptr<PrivateXConnection> connection,
                                                     EventMask mask, Handler handler);

  // Every motion wakes the process. The owner may instead ask for motions only near where
  // something can happen: the monitor then reports one mouseMoved when the pointer enters one
  // of `zones` (global points) and follows every motion again from there. A button press, or
  // a change of the monitors, also brings every motion back. Ignored while a button is held.
  void followMotionOnlyNear(const std::vector<Rect>& zones);
  // While a button is held the owner may leave motion unheard altogether: every motion comes
  // back once all buttons are up, another goes down, or the owner asks for it. Ignored with no
  // button held.
  void leaveMotionUnheardWhileButtonsHeld();
  void followAllMotion();
  bool followsAllMotion() const;

  GlobalEventMonitor(const GlobalEventMonitor&) = delete;
  GlobalEventMonitor& operator=(const GlobalEventMonitor&) = delete;
  ~GlobalEventMonitor();

 private:
  struct Impl;
  explicit GlobalEventMonitor(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

struct ModifierFlags {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;  // Super
  bool operator==(const ModifierFlags&) const = default;
};

// One event of our own windows.
struct LocalEvent {
  EventKind kind = EventKind::mouseMoved;
  WindowIdentity window = nullptr;
  // Mouse events: the button (1 left, 3 right; 0 for motion), the position in root coordinates
  // (GDK logical pixels) and the server time, as window drags need them.
  unsigned button = 0;
  double rootX = 0;
  double rootY = 0;
  std::uint32_t time = 0;
  // Key events: the keysym, the hardware key code, the modifiers held and whether this press
  // repeats a key that is already down.
  unsigned keyval = 0;
  unsigned keycode = 0;
  ModifierFlags modifiers;
  bool isRepeat = false;
};

// Installs a GDK event handler in front of GTK's; destroying it gives GTK its handler back.
// Only one may be installed at a time.
class LocalEventMonitor {
 public:
  // Returns true to swallow the event (GTK never sees it).
  using Handler = std::function<bool(const LocalEvent& event)>;

  LocalEventMonitor(EventMask mask, Handler handler);
  LocalEventMonitor(const LocalEventMonitor&) = delete;
  LocalEventMonitor& operator=(const LocalEventMonitor&) = delete;
  ~LocalEventMonitor();

 private:
  void handle(void* gdkEvent);
  EventMask mask_;
  Handler handler_;
  std::set<unsigned> keysDown_;
};

}  // namespace brindlet
