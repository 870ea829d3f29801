// Event monitors, the drag pasteboard count and the active-window probe against a real X server.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include "DragPasteboard.h"
#include "EventMonitor.h"
#include "FullScreen.h"
#include "GuiTestSupport.h"
#include "InputShape.h"
#include "MainQueue.h"
#include "NotePanelInternals.h"
#include "PrivateXConnection.h"
#include "Screens.h"
#include "WindowRest.h"

namespace brindlet {
namespace {

using brindlet::testing::runUntil;
using brindlet::testing::spin;
using brindlet::testing::takesClicks;

// A second client, standing in for other applications.
struct OtherClient {
  Display* display = XOpenDisplay(nullptr);
  ~OtherClient() {
    if (display) {
      XCloseDisplay(display);
    }
  }
  Window root() const { return DefaultRootWindow(display); }
  Window newWindow(int x, int y, int width, int height) const {
    return XCreateSimpleWindow(display, root(), x, y, unsigned(width), unsigned(height), 0, 0, 0);
  }
  Atom atom(const char* name) const { return XInternAtom(display, name, False); }
  void setLongs(Window window, const char* name, Atom type, std::vector<long> values) const {
    XChangeProperty(display, window, atom(name), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
    XSync(display, False);
  }
};

class EventMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = PrivateXConnection::open();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(other.display);
    // Away from where other tests put their windows: over our own windows the global monitor
    // stays silent.
    XWarpPointer(other.display, None, other.root(), 0, 0, 0, 0, 1200, 740);
    XSync(other.display, False);
  }
  void TearDown() override {
    if (other.display) {  // never leave a button held for the next test
      XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
      XSync(other.display, False);
    }
  }

  std::shared_ptr<PrivateXConnection> connection;
  OtherClient other;
};

TEST(EventKindTest, RawPointerEventsMapToTheirKinds) {
  struct Case {
    RawPointerEvent event;
    int button;
    unsigned held;
    std::optional<EventKind> expected;
  };
  const Case cases[] = {
      {RawPointerEvent::motion, 0, 0, EventKind::mouseMoved},
      {RawPointerEvent::motion, 0, 1, EventKind::leftMouseDragged},
      {RawPointerEvent::motion, 0, 2, EventKind::rightMouseDragged},
      {RawPointerEvent::motion, 0, 3, EventKind::leftMouseDragged},  // left wins
      {RawPointerEvent::buttonPress, 1, 0, EventKind::leftMouseDown},
      {RawPointerEvent::buttonPress, 3, 0, EventKind::rightMouseDown},
      {RawPointerEvent::buttonRelease, 1, 0, EventKind::leftMouseUp},
      {RawPointerEvent::buttonRelease, 3, 0, EventKind::rightMouseUp},
      {RawPointerEvent::buttonPress, 2, 0, std::nullopt},  // middle
      {RawPointerEvent::buttonPress, 4, 0, std::nullopt},  // wheel
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eventKindForRawPointer(c.event, c.button, c.held), c.expected)
        << int(c.event) << " button " << c.button << " held " << c.held;
  }
  // The platform's masks: global 0xEE, local 0x1CE6.
  EXPECT_TRUE(maskContains(0xEE, EventKind::rightMouseDown));
  EXPECT_FALSE(maskContains(0xEE, EventKind::rightMouseUp));
  EXPECT_TRUE(maskContains(0x1CE6, EventKind::flagsChanged));
  EXPECT_FALSE(maskContains(0x1CE6, EventKind::rightMouseDown));
}

TEST_F(EventMonitorTest, GlobalMonitorReportsOtherClientsPointerActivity) {
  std::vector<EventKind> seen;
  auto monitor = GlobalEventMonitor::install(
      connection, 0xEE, [&](EventKind kind, unsigned) { seen.push_back(kind); });
  ASSERT_TRUE(monitor) << "XInput 2.2 missing";
  connection->sync();

  auto saw = [&](EventKind kind) {
    return std::find(seen.begin(), seen.end(), kind) != seen.end();
  };
  XTestFakeRelativeMotionEvent(other.display, 7, 5, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return saw(EventKind::mouseMoved); }));

  XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
  XTestFakeRelativeMotionEvent(other.display, 3, 3, CurrentTime);
  XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return saw(EventKind::leftMouseUp); }));
  EXPECT_TRUE(saw(EventKind::leftMouseDown));
  EXPECT_TRUE(saw(EventKind::leftMouseDragged));

  // Removing the monitor stops the reports.
  monitor.reset();
  seen.clear();
  XTestFakeRelativeMotionEvent(other.display, -7, -5, CurrentTime);
  XSync(other.display, False);
  spin(0.2);  // a fixed wait: a removed monitor must not report
  EXPECT_TRUE(seen.empty());
}

TEST_F(EventMonitorTest, GlobalMonitorLeavesOutKindsOutsideItsMask) {
  std::vector<EventKind> seen;
  auto monitor =
      GlobalEventMonitor::install(connection, eventMaskOf(EventKind::leftMouseUp),
                                  [&](EventKind kind, unsigned) { seen.push_back(kind); });
  ASSERT_TRUE(monitor);
  connection->sync();
  XTestFakeRelativeMotionEvent(other.display, 4, 4, CurrentTime);
  XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
  XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
  XSync(other.display, False);
  ASSERT_TRUE(runUntil([&] { return !seen.empty(); }));
  spin(0.1);  // a fixed wait: no other kind must follow
  EXPECT_EQ(seen, std::vector<EventKind>{EventKind::leftMouseUp});
}

// Pointer activity over our own windows belongs to the local monitor; a click-through panel
// lets it go to the application below, so the global monitor hears it again.
TEST_F(EventMonitorTest, GlobalMonitorStaysSilentOverOwnWindowsThatTakeTheMouse) {
  NotePanel panel(Rect{400, 200, 300, 200});
  panel.orderFrontRegardless();
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(panelWindow(panel)); }));
  ASSERT_TRUE(testing::waitUntilWindowRests(
      other.display, GDK_WINDOW_XID(gtk_widget_get_window(panelWindow(panel)))))
      << "the window manager never let the panel rest";
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(panelWindow(panel)), &x, &y);
  XWarpPointer(other.display, None, other.root(), 0, 0, 0, 0, x + 150, y + 100);
  XSync(other.display, False);
  // The warp is over once the server has the pointer in the panel.
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  ASSERT_TRUE(runUntil([&] {
    GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
    return under != nullptr &&
           gdk_window_get_toplevel(under) == gtk_widget_get_window(panelWindow(panel));
  })) << "the pointer never entered the panel";

  std::vector<EventKind> seen;
  auto monitor = GlobalEventMonitor::install(
      connection, 0xEE, [&](EventKind kind, unsigned) { seen.push_back(kind); });
  ASSERT_TRUE(monitor);
  auto wiggle = [&] {
    XTestFakeRelativeMotionEvent(other.display, 3, 0, CurrentTime);
    XTestFakeRelativeMotionEvent(other.display, -3, 0, CurrentTime);
    XSync(other.display, False);
  };
  wiggle();
  spin(0.3);  // a fixed wait: motion over our window must not reach the global monitor
  EXPECT_TRUE(seen.empty());

  panel.setIgnoresMouseEvents(true);
  ASSERT_TRUE(runUntil([&] {
    return !takesClicks(other.display, GDK_WINDOW_XID(gtk_widget_get_window(panelWindow(panel))));
  }));
  wiggle();
  EXPECT_TRUE(runUntil([&] { return !seen.empty(); }, 10));
}

// While a button is held X hands every pointer event to the window the press landed in: a drag
// begun in one of our windows belongs to the local monitor wherever it goes, and one begun
// elsewhere belongs to the global monitor, over our windows too.
TEST_F(EventMonitorTest, ADragBelongsToTheMonitorOfTheWindowItBeganIn) {
  NotePanel panel(Rect{400, 200, 300, 200});
  panel.orderFrontRegardless();
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(panelWindow(panel)); }));
  ASSERT_TRUE(testing::waitUntilWindowRests(
      other.display, GDK_WINDOW_XID(gtk_widget_get_window(panelWindow(panel)))))
      << "the window manager never let the panel rest";
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(panelWindow(panel)), &x, &y);
  std::vector<EventKind> seen;
  auto monitor = GlobalEventMonitor::install(
      connection, 0xEE, [&](EventKind kind, unsigned) { seen.push_back(kind); });
  ASSERT_TRUE(monitor);
  auto saw = [&](EventKind kind) {
    return std::find(seen.begin(), seen.end(), kind) != seen.end();
  };
  auto drag = [&](int steps, int dx) {
    for (int i = 0; i < steps; ++i) {
      XTestFakeRelativeMotionEvent(other.display, dx, 0, CurrentTime);
      XSync(other.display, False);
      spin(0.03);  // pacing: one step of a drag as a hand makes it
    }
  };

  // Begun in the panel, ending 100 pixels to its right.
  XWarpPointer(other.display, None, other.root(), 0, 0, 0, 0, x + 150, y + 100);
  XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
  XSync(other.display, False);
  drag(10, 25);
  XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
  XSync(other.display, False);
  spin(0.3);  // a fixed wait: a drag begun in our window must not be reported
  EXPECT_TRUE(seen.empty()) << seen.size() << " events of a drag begun in our window";

  // Begun 100 pixels to the panel's left, ending inside it.
  XWarpPointer(other.display, None, other.root(), 0, 0, 0, 0, x - 100, y + 100);
  XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
  XSync(other.display, False);
  drag(10, 25);
  ASSERT_TRUE(runUntil([&] { return saw(EventKind::leftMouseDown); }));
  seen.clear();
  drag(4, 2);
  XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return saw(EventKind::leftMouseUp); }));
  EXPECT_TRUE(saw(EventKind::leftMouseDragged)) << "motions over our window went unheard";
}

// Whatever the mouse sends, the monitor reports at most one motion per sixtieth of a second,
// and a drag costs it no request to the server: the buttons come from the raw events.
TEST_F(EventMonitorTest, ADragIsReportedWithItsButtonsAndAsksTheServerNothing) {
  std::vector<std::pair<EventKind, unsigned>> seen;
  auto monitor = GlobalEventMonitor::install(
      connection, 0xEE,
      [&](EventKind kind, unsigned buttons) { seen.emplace_back(kind, buttons); });
  ASSERT_TRUE(monitor);
  XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
  XSync(other.display, False);
  ASSERT_TRUE(runUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen.back(), std::make_pair(EventKind::leftMouseDown, 1u));

  Display* gdkDisplay = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const auto requestsBefore = XNextRequest(gdkDisplay) + XNextRequest(connection->display());
  const double start = MainQueue::now();
  for (int i = 0; i < 100; ++i) {
    XTestFakeRelativeMotionEvent(other.display, (i % 2) ? 3 : -3, 0, CurrentTime);
    XSync(other.display, False);
    spin(0.002);  // pacing: a fast mouse
  }
  // The last motions have arrived once no more come.
  ASSERT_TRUE(testing::runUntilSteady([&] { return seen.size(); }, 0.1));
  const double elapsed = MainQueue::now() - start;
  const auto requests =
      XNextRequest(gdkDisplay) + XNextRequest(connection->display()) - requestsBefore;
  std::size_t drags = 0;
  for (const auto& [kind, buttons] : seen) {
    if (kind == EventKind::leftMouseDragged) {
      EXPECT_EQ(buttons, 1u);
      ++drags;
    }
  }
  EXPECT_GT(drags, 0u);
  EXPECT_LE(double(drags), elapsed * 60 + 2) << drags << " motions in " << elapsed << " s";
  EXPECT_LT(requests, 5u) << requests << " requests during the drag";
}

// Asked to follow motion only near a strip along the top, the monitor hears nothing of motion
// elsewhere; entering the strip is reported and brings every motion back, as does a press.
TEST_F(EventMonitorTest, MotionFollowedOnlyNearZonesUntilThePointerEntersOneOrAButtonGoesDown) {
  std::vector<EventKind> seen;
  auto monitor = GlobalEventMonitor::install(
      connection, 0xEE, [&](EventKind kind, unsigned) { seen.push_back(kind); });
  ASSERT_TRUE(monitor);
  const auto screen = Screens::main();
  ASSERT_TRUE(screen);
  const Rect top{screen->frame.minX(), screen->frame.maxY() - 8, screen->frame.width, 8};
  auto saw = [&](EventKind kind) {
    return std::find(seen.begin(), seen.end(), kind) != seen.end();
  };
  auto quieten = [&] {
    XTestFakeMotionEvent(other.display, -1, 600, 400, CurrentTime);
    XSync(other.display, False);
    // The pointer rests away from the strip once its motions stop coming.
    ASSERT_TRUE(testing::runUntilSteady([&] { return seen.size(); }, 0.1));
    monitor->followMotionOnlyNear({top});
    connection->sync();
    // The strip is in place: what was on its way before it has come.
    ASSERT_TRUE(testing::runUntilSteady([&] { return seen.size(); }, 0.1));
    seen.clear();
  };

  quieten();
  EXPECT_FALSE(monitor->followsAllMotion());
  for (int step = 0; step < 10; ++step) {
    XTestFakeRelativeMotionEvent(other.display, 5, 3, CurrentTime);
  }
  XSync(other.display, False);
  spin(0.3);  // a fixed wait: motion far from the strip must not be reported
  EXPECT_TRUE(seen.empty()) << "motion far from the strip went unheard";

  XTestFakeMotionEvent(other.display, -1, 600, 1, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return saw(EventKind::mouseMoved); }));
  EXPECT_TRUE(monitor->followsAllMotion());
  seen.clear();
  XTestFakeRelativeMotionEvent(other.display, 0, 300, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return saw(EventKind::mouseMoved); })) << "and motion beyond it";

  quieten();
  XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return saw(EventKind::leftMouseDown); }));
  EXPECT_TRUE(monitor->followsAllMotion());
  monitor->followMotionOnlyNear({top});
  EXPECT_TRUE(monitor->followsAllMotion()) << "not while a button is held";
  XTestFakeRelativeMotionEvent(other.display, 4, 4, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return saw(EventKind::leftMouseDragged); }));
}

// The strips take the pointer's entry even after another application raises a window over
// them, and a click soon after the entry reaches that window, not them.
TEST_F(EventMonitorTest, ZonesStayWatchedUnderWindowsRaisedLaterAndPassClicksOn) {
  std::vector<EventKind> seen;
  auto monitor = GlobalEventMonitor::install(
      connection, 0xEE, [&](EventKind kind, unsigned) { seen.push_back(kind); });
  ASSERT_TRUE(monitor);
  const auto screen = Screens::main();
  ASSERT_TRUE(screen);
  XTestFakeMotionEvent(other.display, -1, 600, 400, CurrentTime);
  XSync(other.display, False);
  // The pointer rests away from the strip once its motions stop coming.
  ASSERT_TRUE(testing::runUntilSteady([&] { return seen.size(); }, 0.1));
  monitor->followMotionOnlyNear(
      {Rect{screen->frame.minX(), screen->frame.maxY() - 8, screen->frame.width, 8}});
  connection->sync();

  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = ButtonPressMask;
  const Window above =
      XCreateWindow(other.display, other.root(), 0, 0, 800, 100, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(other.display, above);
  XSync(other.display, False);
  ASSERT_TRUE(testing::waitUntilWindowRests(other.display, above)) << "the window never showed";
  seen.clear();

  XTestFakeMotionEvent(other.display, -1, 300, 2, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return !seen.empty(); }));
  spin(0.1);  // pacing: the entry is over before the click
  XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
  XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
  XSync(other.display, False);
  XEvent event;
  EXPECT_TRUE(
      runUntil([&] { return XCheckWindowEvent(other.display, above, ButtonPressMask, &event); }));
  XDestroyWindow(other.display, above);
  XSync(other.display, False);
}

// New zones while quiet (the monitors changed) replace the old ones at once.
TEST_F(EventMonitorTest, NewZonesReplaceTheOldOnesWhileQuiet) {
  std::vector<EventKind> seen;
  auto monitor = GlobalEventMonitor::install(
      connection, 0xEE, [&](EventKind kind, unsigned) { seen.push_back(kind); });
  ASSERT_TRUE(monitor);
  const auto screen = Screens::main();
  ASSERT_TRUE(screen);
  XTestFakeMotionEvent(other.display, -1, 600, 400, CurrentTime);
  XSync(other.display, False);
  // The pointer rests away from the strips once its motions stop coming.
  ASSERT_TRUE(testing::runUntilSteady([&] { return seen.size(); }, 0.1));
  const Rect frame = screen->frame;
  monitor->followMotionOnlyNear({Rect{frame.minX(), frame.maxY() - 8, frame.width / 2, 8}});
  monitor->followMotionOnlyNear({Rect{frame.midX(), frame.maxY() - 8, frame.width / 2, 8}});
  connection->sync();
  // The strips are in place: what was on its way before them has come.
  ASSERT_TRUE(testing::runUntilSteady([&] { return seen.size(); }, 0.1));
  seen.clear();

  XTestFakeMotionEvent(other.display, -1, 100, 2, CurrentTime);  // the left half: no zone now
  XSync(other.display, False);
  spin(0.3);  // a fixed wait: the strip replaced must not report
  EXPECT_TRUE(seen.empty());
  XTestFakeMotionEvent(other.display, -1, int(frame.midX()) + 100, 2, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(runUntil([&] { return !seen.empty(); }));
}

TEST_F(EventMonitorTest, DragPasteboardCountsNewOwnersOfXdndSelection) {
  DragPasteboard drag(connection);
  connection->sync();
  EXPECT_EQ(drag.changeCount(), 0);

  Atom xdnd = other.atom("XdndSelection");
  Window source = other.newWindow(0, 0, 10, 10);
  auto take = [&](Window owner) {
    XSetSelectionOwner(other.display, xdnd, owner, CurrentTime);
    XSync(other.display, False);
  };
  take(source);
  EXPECT_TRUE(runUntil([&] { return drag.changeCount() == 1; }));
  take(None);  // a release is no new drag
  take(source);
  EXPECT_TRUE(runUntil([&] { return drag.changeCount() == 2; }));
  spin(0.1);  // a fixed wait: no further count must follow
  EXPECT_EQ(drag.changeCount(), 2);

  // Another selection does not count.
  XSetSelectionOwner(other.display, XA_PRIMARY, source, CurrentTime);
  XSync(other.display, False);
  spin(0.1);  // a fixed wait: another selection must not count
  EXPECT_EQ(drag.changeCount(), 2);
}

TEST_F(EventMonitorTest, ActiveWindowReadsProcessFullScreenStateAndFrame) {
  Window root = other.root();
  Window window = other.newWindow(0, 0, 300, 200);
  other.setLongs(window, "_NET_WM_PID", XA_CARDINAL, {4242});
  other.setLongs(window, "_NET_WM_STATE", XA_ATOM, {long(other.atom("_NET_WM_STATE_FULLSCREEN"))});
  other.setLongs(root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {long(window)});

  auto active = activeWindow(*connection);
  ASSERT_TRUE(active);
  EXPECT_EQ(active->window, window);
  EXPECT_EQ(active->processId, 4242);
  EXPECT_TRUE(active->fullScreenState);
  ASSERT_TRUE(active->frame);
  EXPECT_EQ(active->frame->width, 300);
  EXPECT_EQ(active->frame->height, 200);
  EXPECT_EQ(frontmostProcessId(*connection), 4242);

  // The window vanishes between the window manager's notice and our reads: no window data,
  // no X error reaching anyone.
  XDestroyWindow(other.display, window);
  XSync(other.display, False);
  active = activeWindow(*connection);
  ASSERT_TRUE(active);
  EXPECT_FALSE(active->processId);
  EXPECT_FALSE(active->frame);
  EXPECT_FALSE(active->fullScreenState);

  other.setLongs(root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {0});
  EXPECT_FALSE(activeWindow(*connection));
  EXPECT_FALSE(frontmostProcessId(*connection));
}

TEST(ActiveWindowCoverTest, WindowCoversScreenWithinOnePoint) {
  const Rect screen{0, 0, 1440, 900};
  const Rect right{1440, 0, 1280, 800};
  struct Case {
    std::optional<Rect> frame;
    bool fullScreenState;
    bool covers;
  };
  const Case cases[] = {
      {Rect{0, 0, 1440, 900}, false, true},
      {Rect{1, -1, 1439, 901}, false, true},    // within the tolerance
      {Rect{2, 0, 1440, 900}, false, false},    // starts 2 points in
      {Rect{0, 0, 1440, 898.5}, false, false},  // top 1.5 points low
      {Rect{0, 0, 1438, 900}, false, false},    // too narrow
      {Rect{100, 100, 400, 300}, true, true},   // marked full-screen, on this screen
      {Rect{1440, 0, 1280, 800}, true, false},  // marked full-screen, on the other screen
      {std::nullopt, true, true},
      {std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    ActiveWindow window;
    window.frame = c.frame;
    window.fullScreenState = c.fullScreenState;
    EXPECT_EQ(window.coversScreen(screen), c.covers)
        << (c.frame ? c.frame->x : -1) << "," << (c.frame ? c.frame->width : -1);
  }
  ActiveWindow onRight;
  onRight.frame = right;
  EXPECT_FALSE(onRight.coversScreen(screen));
  EXPECT_TRUE(onRight.coversScreen(right));
}

// The local monitor sees our windows' events before GTK and may swallow them.
TEST_F(EventMonitorTest, LocalMonitorReportsAndSwallowsOwnWindowEvents) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(window);
  int gtkSawKeys = 0;
  g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer n) {
                     ++*static_cast<int*>(n);
                     return gboolean(TRUE);
                   }),
                   &gtkSawKeys);
  runUntil([&] { return gtk_widget_get_realized(window); });

  auto keyEvent = [&](GdkEventType type, guint keyval, bool isModifier) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.keyval = keyval;
    event->key.hardware_keycode = guint16(keyval & 0xff);
    event->key.is_modifier = isModifier;
    event->key.state = GDK_CONTROL_MASK;
    gdk_event_set_device(
        event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gdk_event_put(event);
    gdk_event_free(event);
  };

  std::vector<LocalEvent> seen;
  bool swallow = true;
  {
    LocalEventMonitor monitor(0x1CE6, [&](const LocalEvent& event) {
      seen.push_back(event);
      return swallow;
    });
    keyEvent(GDK_KEY_PRESS, GDK_KEY_a, false);
    keyEvent(GDK_KEY_PRESS, GDK_KEY_a, false);  // auto-repeat
    keyEvent(GDK_KEY_RELEASE, GDK_KEY_a, false);
    keyEvent(GDK_KEY_PRESS, GDK_KEY_Shift_L, true);
    ASSERT_TRUE(runUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(gtkSawKeys, 0);

    EXPECT_EQ(seen[0].kind, EventKind::keyDown);
    EXPECT_EQ(seen[0].window, static_cast<WindowIdentity>(window));
    EXPECT_EQ(seen[0].keyval, unsigned(GDK_KEY_a));
    EXPECT_TRUE(seen[0].modifiers.control);
    EXPECT_FALSE(seen[0].modifiers.shift);
    EXPECT_FALSE(seen[0].isRepeat);
    EXPECT_TRUE(seen[1].isRepeat);
    EXPECT_EQ(seen[2].kind, EventKind::keyUp);
    EXPECT_EQ(seen[3].kind, EventKind::flagsChanged);

    swallow = false;  // passed on: GTK gets it
    keyEvent(GDK_KEY_PRESS, GDK_KEY_b, false);
    ASSERT_TRUE(runUntil([&] { return gtkSawKeys == 1; }));
    EXPECT_EQ(seen.size(), 5u);
  }
  // Gone: GTK's own handling is back.
  keyEvent(GDK_KEY_PRESS, GDK_KEY_c, false);
  ASSERT_TRUE(runUntil([&] { return gtkSawKeys == 2; }));
  EXPECT_EQ(seen.size(), 5u);
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace brindlet
