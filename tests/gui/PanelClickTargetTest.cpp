// Where the X server sends a click over a panel: only into its input shape, and only when no
// other window lies over the point.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "GuiTestSupport.h"
#include "NotePanel.h"
#include "NotePanelInternals.h"
#include "PanelClickTarget.h"

namespace brindlet {
namespace {

using testing::runUntil;

// Xvfb's screen in with-display.sh: one 1280 x 800 monitor.
constexpr double kScreenHeight = 800;

struct WidgetDestroy {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

TEST(PanelClickTarget, FollowsTheInputShapeAndWhateverLiesAbove) {
  NotePanel panel(Rect{300, kScreenHeight - 300 - 150, 200, 150});
  const Point middle{100, 75};
  EXPECT_FALSE(panelReceivesClickAt(panel, middle));  // not mapped yet
  panel.orderFrontRegardless();
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(panelWindow(panel)); }));
  EXPECT_TRUE(runUntil([&] { return panelReceivesClickAt(panel, middle); }, 5));

  panel.setIgnoresMouseEvents(true);
  EXPECT_TRUE(runUntil([&] { return !panelReceivesClickAt(panel, middle); }, 5));
  panel.setIgnoresMouseEvents(false);
  EXPECT_TRUE(runUntil([&] { return panelReceivesClickAt(panel, middle); }, 5));

  // A window over the panel's left half takes the clicks there, not on the right.
  std::unique_ptr<GtkWidget, WidgetDestroy> cover(gtk_window_new(GTK_WINDOW_POPUP));
  gtk_window_move(GTK_WINDOW(cover.get()), 300, 300);
  gtk_window_set_default_size(GTK_WINDOW(cover.get()), 100, 150);
  gtk_widget_show(cover.get());
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(cover.get()); }));
  gdk_window_raise(gtk_widget_get_window(cover.get()));
  EXPECT_TRUE(runUntil([&] { return !panelReceivesClickAt(panel, {50, 75}); }, 5));
  EXPECT_TRUE(panelReceivesClickAt(panel, {150, 75}));
}

}  // namespace
}  // namespace brindlet
