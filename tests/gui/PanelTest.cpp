// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

#include "GuiTestSupport.h"
#include "InputShape.h"
#include "NotePanelInternals.h"
#include "Screens.h"
#include "WindowRest.h"

namespace brindlet {
namespace {

using testing::runCommand;
using testing::runUntil;

// Xvfb's screen in with-display.sh: one 1280 x 800 monitor.
constexpr double kScreenHeight = 800;

// Returning TRUE ends the handling of the press here, so GTK passes it to no further handler. The
// counter must stay alive for as long as the main loop can deliver presses to the window.
gboolean countPress(GtkWidget*, GdkEventButton*, gpointer counter) {
  ++*static_cast<int*>(counter);
  return TRUE;
}

void countPresses(GtkWidget* window, int* counter) {
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window, "button-press-event", G_CALLBACK(countPress), counter);
}

// Takes root window coordinates, with y counted down from the top. The press itself reaches a GTK
// handler only when the main loop runs, so callers wait for the counter with runUntil.
bool clickAt(int rootX, int rootY) {
  return runCommand("xdotool mousemove --sync " + std::to_string(rootX) + " " +
                    std::to_string(rootY) + " click 1");
}

TEST(Screens, GlobalSpaceStartsAtTheBottomLeftOfThePrimaryMonitor) {
  auto main = Screens::main();
  ASSERT_TRUE(main);
  EXPECT_EQ(main->frame, (Rect{0, 0, 1280, kScreenHeight}));
  EXPECT_EQ(main->displayID, "0");
  ASSERT_EQ(Screens::all().size(), 1u);

  ASSERT_TRUE(runCommand("xdotool mousemove --sync 100 50"));
  // The pointer is 50 below the top edge, which is 800 - 50 = 750 above the bottom.
  EXPECT_EQ(Screens::mouseLocation(), (Point{100, kScreenHeight - 50}));
  EXPECT_EQ(Screens::pressedMouseButtons(), 0u);
}

// A Rect's y is the distance from the screen's bottom to the panel's bottom edge. With y 600 and
// height 100, the top edge lies at 800 - 600 - 100 = 100 in X coordinates.
TEST(NotePanel, FrameIsPlacedInGlobalCoordinates) {
  NotePanel panel(Rect{40, 600, 200, 100});
  panel.orderFrontRegardless();
  GdkWindow* window = gtk_widget_get_window(panelWindow(panel));
  int x = -1;
  int y = -1;
  // Mapping and placement arrive asynchronously, so the origin is read again on each turn until
  // both have happened.
  ASSERT_TRUE(runUntil([&] {
    gdk_window_get_origin(window, &x, &y);
    return gtk_widget_get_mapped(panelWindow(panel)) && x == 40 && y == 100;
  }));
  EXPECT_EQ(gdk_window_get_width(window), 200);
  EXPECT_EQ(gdk_window_get_height(window), 100);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_FALSE(gtk_window_has_toplevel_focus(GTK_WINDOW(panelWindow(panel))));

  panel.orderOut();
  EXPECT_FALSE(panel.isVisible());
}

TEST(NotePanel, ClicksPassThroughOnlyWhileIgnoringMouseEvents) {
  // An ordinary window below and the panel over exactly the same area.
  GtkWidget* below = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(below), FALSE);
  gtk_window_move(GTK_WINDOW(below), 300, 300);
  gtk_window_set_default_size(GTK_WINDOW(below), 200, 150);
  int belowPresses = 0;
  countPresses(below, &belowPresses);
  gtk_widget_show(below);

  // The y of 800 - 300 - 150 = 350 puts the panel's top edge at 300, level with the window below.
  NotePanel panel(Rect{300, kScreenHeight - 300 - 150, 200, 150});
  int panelPresses = 0;
  countPresses(panelWindow(panel), &panelPresses);
  // The lower window has to be mapped before the panel is ordered front, so that the panel is
  // stacked above it.
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(below); }));
  panel.orderFrontRegardless();
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(panelWindow(panel)); }));
  for (GtkWidget* window : {below, panelWindow(panel)}) {
    ASSERT_TRUE(testing::waitUntilWindowRests(GDK_WINDOW_XDISPLAY(gtk_widget_get_window(window)),
                                              GDK_WINDOW_XID(gtk_widget_get_window(window))))
        << "the window manager never let a window rest";
  }

  // The panel's input shape as the server has it, asked on the connection that changed it.
  const auto panelTakesClicks = [&] {
    GdkWindow* window = gtk_widget_get_window(panelWindow(panel));
    return testing::takesClicks(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window));
  };
  panel.setIgnoresMouseEvents(true);
  // Clicking before the server has the new shape would still hit the panel.
  ASSERT_TRUE(runUntil([&] { return !panelTakesClicks(); }, 10));
  // The centre of both windows: 300 + 200 / 2 and 300 + 150 / 2.
  ASSERT_TRUE(clickAt(400, 375));
  EXPECT_TRUE(runUntil([&] { return belowPresses == 1; }, 10));
  // Checked only after the window below has counted the click, so a zero here is not just an event
  // still on its way.
  EXPECT_EQ(panelPresses, 0);

  panel.setIgnoresMouseEvents(false);
  ASSERT_TRUE(runUntil([&] { return panelTakesClicks(); }, 10));
  ASSERT_TRUE(clickAt(410, 380));
  EXPECT_TRUE(runUntil([&] { return panelPresses == 1; }, 10));
  EXPECT_EQ(belowPresses, 1);

  gtk_widget_destroy(below);
}

}  // namespace
}  // namespace brindlet
