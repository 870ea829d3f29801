#pragma once

// Our own Xlib connection to the display GDK uses, read from the GLib main loop. It carries the
// traffic that must not disturb GDK's connection: XInput2 raw pointer events, XFixes selection
// owner notices and window-manager property reads. X errors on it are swallowed per connection
// (GDK's error handler stays in place), so a window that vanishes between two calls only makes
// the call fail.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "MainQueue.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace brindlet {

class PrivateXConnection : public std::enable_shared_from_this<PrivateXConnection> {
 public:
  // Receives every event read from the connection. Generic (XInput2) events arrive with their
  // cookie data loaded.
  using EventHandler = std::function<void(XEvent& event)>;

  // Keeps a handler subscribed; destroying it unsubscribes. Outliving the connection is fine.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();
    void reset();

   private:
    friend class PrivateXConnection;
    struct Hub;
    Subscription(std::weak_ptr<Hub> hub, std::uint64_t id) : hub_(std::move(hub)), id_(id) {}
    std::weak_ptr<Hub> hub_;
    std::uint64_t id_ = 0;
  };

  // Keeps a root-window event selection alive; the last holder of a kind deselects it.
  class Selection {
   public:
    Selection() = default;
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    Selection(Selection&& other) noexcept;
    Selection& operator=(Selection&& other) noexcept;
    ~Selection();
    void reset();

   private:
    friend class PrivateXConnection;
    Selection(std::weak_ptr<PrivateXConnection> connection, int kind)
        : connection_(std::move(connection)), kind_(kind) {}
    std::weak_ptr<PrivateXConnection> connection_;
    int kind_ = -1;
  };

  // Connects to GDK's display (or $DISPLAY before GDK has one). Null when that fails.
  static std::shared_ptr<PrivateXConnection> open();

  PrivateXConnection(const PrivateXConnection&) = delete;
  PrivateXConnection& operator=(const PrivateXConnection&) = delete;
  ~PrivateXConnection();

  Display* display() const { return display_; }
  unsigned long rootWindow() const { return root_; }
  // Major opcode of XInput (2.2 or later), or -1 when the server lacks it.
  int xinputOpcode() const { return xinputOpcode_; }
  // First event number of XFixes, or -1 when the server lacks it.
  int xfixesEventBase() const { return xfixesEventBase_; }

  [[nodiscard]] Subscription subscribe(EventHandler handler);

  // XI_RawButtonPress and XI_RawButtonRelease on the root window. Empty handle when XInput2 is
  // missing.
  [[nodiscard]] Selection selectRawButtonEvents();
  // XI_RawMotion on the root window: every pointer motion wakes us, so held only while needed.
  [[nodiscard]] Selection selectRawMotionEvents();
  // XFixes owner-change notices for one selection (an atom on this connection). Empty handle
  // when XFixes is missing.
  [[nodiscard]] Selection selectSelectionOwnerChanges(unsigned long selectionAtom);

  // Reads and dispatches what the server has sent so far (the main loop does this by itself).
  void dispatchPending();
  // Round trip: afterwards every event caused by earlier requests has been dispatched.
  void sync();

  // The main loop reads nothing from the server for `seconds` (the rest of the batch in hand
  // included): what arrives meanwhile waits and is dispatched together when the time is up, so
  // a stream of events wakes the process once per period instead of once per event.
  // Explicit dispatchPending() and sync() calls still read everything.
  void holdEventsFor(double seconds);

  // Where the pointer is, in device pixels of the root window, and the core button mask.
  struct PointerReading {
    int rootX = 0;
    int rootY = 0;
    unsigned mask = 0;
  };
  // Asks the server now (one round trip). The answer also serves pointer() for the rest of this
  // turn of the main loop, until the next event read from the server.
  std::optional<PointerReading> queryPointer();
  // This turn's answer when somebody asked already, else queryPointer().
  std::optional<PointerReading> pointer();

 private:
  struct Source;
  explicit PrivateXConnection(Display* display);
  void applySelection(int kind);
  void release(int kind);
  void dispatch(bool honourHold);
  bool holding();

  Display* display_ = nullptr;
  unsigned long root_ = 0;
  int xinputOpcode_ = -1;
  int xfixesEventBase_ = -1;
  std::shared_ptr<Subscription::Hub> hub_;
  // Holders per kind: [0] raw button events, [1] raw motion, then one per selection atom in
  // ownerAtoms_.
  std::vector<int> holders_;
  std::vector<unsigned long> ownerAtoms_;
  Source* source_ = nullptr;
  bool alive_ = true;
  bool dispatching_ = false;
  // MainQueue::now() until which the main loop leaves the connection alone; 0 when it does not.
  double holdUntil_ = 0;
  std::optional<PointerReading> pointerThisTurn_;
  ScheduledWork forgetPointer_;
};

}  // namespace brindlet
