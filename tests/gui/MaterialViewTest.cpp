// Blur views under a panel: where they paint, which way they turn, and the blur-behind region
// they announce to the compositor.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "GuiTestSupport.h"
#include "MaterialView.h"
#include "NotePanelInternals.h"

namespace brindlet {
namespace {

using brindlet::testing::runUntil;
using brindlet::testing::spin;

constexpr double kPanelHeight = 360;

// The panel's _KDE_NET_WM_BLUR_BEHIND_REGION, or nothing when it is not set.
std::optional<std::vector<long>> blurRegion(const NotePanel& panel) {
  GdkWindow* window = gtk_widget_get_window(panelWindow(panel));
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, GDK_WINDOW_XID(window),
                     XInternAtom(display, "_KDE_NET_WM_BLUR_BEHIND_REGION", False), 0, 64, False,
                     XA_CARDINAL, &type, &format, &count, &remaining, &data);
  std::optional<std::vector<long>> values;
  if (data && type == XA_CARDINAL && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    values = std::vector<long>(longs, longs + count);
  }
  if (data) {
    XFree(data);
  }
  return values;
}

// True when some rectangle of the region holds [x0, x1] × [y0, y1] (window pixels, top-left).
bool regionHolds(const std::vector<long>& region, double x0, double y0, double x1, double y1) {
  for (std::size_t i = 0; i + 3 < region.size(); i += 4) {
    if (region[i] <= x0 && region[i + 1] <= y0 && region[i] + region[i + 2] >= x1 &&
        region[i + 1] + region[i + 3] >= y1) {
      return true;
    }
  }
  return false;
}

class MaterialViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = std::make_unique<NotePanel>(Rect{0, 0, 480, kPanelHeight});
    panel->orderFrontRegardless();
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(panelWindow(*panel)); }));
    layer = std::make_unique<MaterialLayer>(*panel);
  }
  void TearDown() override {
    layer.reset();
    panel.reset();
  }

  // Alpha of one pixel of the panel, in its own top-left coordinates.
  int alphaAt(int x, int y) {
    // The panel's last change is painted once a frame asked for after it has been.
    GtkWidget* widget = panelWindow(*panel);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    bool painted = false;
    const gulong handler = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
    gtk_widget_queue_draw(widget);
    const bool drawn = runUntil([&] { return painted; }, 10);
    g_signal_handler_disconnect(clock, handler);
    EXPECT_TRUE(drawn) << "the panel painted no frame";
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(window, x, y, 1, 1);
    if (!pixels) {
      return -1;
    }
    // Without a compositor the ARGB window's pixels read back premultiplied: any colour
    // channel tells whether we painted.
    int value = gdk_pixbuf_get_pixels(pixels)[0];
    g_object_unref(pixels);
    return value;
  }

  std::unique_ptr<NotePanel> panel;
  std::unique_ptr<MaterialLayer> layer;
};

TEST_F(MaterialViewTest, BlurRegionFollowsTheViewsAndGoesWithTheLast) {
  spin(0.1);  // a fixed wait: no view, so no blur region must appear
  EXPECT_FALSE(blurRegion(*panel));

  auto card = std::make_unique<MaterialView>(*layer, 12);
  card->setFrame({50, 100, 150, 100});  // top-left: x 50..200, y 160..260
  ASSERT_TRUE(runUntil([&] { return blurRegion(*panel).has_value(); }));
  auto region = *blurRegion(*panel);
  ASSERT_EQ(region.size(), 4u);
  EXPECT_TRUE(regionHolds(region, 50, 160, 200, 260));
  EXPECT_LE(region[2], 150 + 4);  // a bounding box, not the whole panel

  card->setFrameCenterRotation(90);  // now 100 wide, 150 high about the same centre
  runUntil([&] {
    const auto now = blurRegion(*panel);
    return now && regionHolds(*now, 75, 135, 175, 285) && (*now)[2] <= 100 + 4;
  });
  region = *blurRegion(*panel);
  EXPECT_TRUE(regionHolds(region, 75, 135, 175, 285));
  EXPECT_LE(region[2], 100 + 4);

  auto second = std::make_unique<MaterialView>(*layer, 12);
  second->setFrame({300, 20, 100, 60});
  runUntil([&] { return blurRegion(*panel) && blurRegion(*panel)->size() == 8; });
  region = *blurRegion(*panel);
  ASSERT_EQ(region.size(), 8u);
  EXPECT_TRUE(regionHolds(region, 300, 280, 400, 340));

  card.reset();
  runUntil([&] { return blurRegion(*panel) && blurRegion(*panel)->size() == 4; });
  EXPECT_EQ(blurRegion(*panel)->size(), 4u);
  second.reset();
  EXPECT_TRUE(runUntil([&] { return !blurRegion(*panel).has_value(); }));
}

TEST_F(MaterialViewTest, LayerGoingAwayClearsTheRegion) {
  MaterialView card(*layer, 12);
  card.setFrame({10, 10, 100, 100});
  ASSERT_TRUE(runUntil([&] { return blurRegion(*panel).has_value(); }));
  layer.reset();
  EXPECT_FALSE(blurRegion(*panel));
  card.setAlpha(0.5);  // a view left behind is inert
  card.setFrame({20, 20, 100, 100});
  spin(0.1);  // a fixed wait: a view left behind must not make a blur region
  EXPECT_FALSE(blurRegion(*panel));
}

TEST_F(MaterialViewTest, PaintsTheRotatedShapeCounterClockwise) {
  MaterialView bar(*layer, 12);
  // A 200 × 20 bar centred at (240, 180), turned 30° counter-clockwise (y up).
  bar.setFrame({140, 170, 200, 20});
  bar.setFrameCenterRotation(30);
  const int cx = 240;
  const int cy = int(kPanelHeight) - 180;
  const int dx = int(std::lround(80 * std::cos(M_PI / 6)));
  const int dy = int(std::lround(80 * std::sin(M_PI / 6)));
  EXPECT_GT(alphaAt(cx, cy), 60);
  EXPECT_GT(alphaAt(cx + dx, cy - dy), 60);  // up and to the right on screen
  EXPECT_EQ(alphaAt(cx + dx, cy + dy), 0);   // the clockwise mirror stays clear
  EXPECT_EQ(alphaAt(cx + 80, cy), 0) << "the unrotated bar would cover this";

  bar.setAlpha(0);
  EXPECT_EQ(alphaAt(cx, cy), 0);
  bar.setAlpha(1);
  int light = alphaAt(cx, cy);
  bar.setAppearance(MaterialAppearance::darkAqua);
  EXPECT_LT(alphaAt(cx, cy), light);
}

// A view as large as its panel (the settings window, the popup, a floating note) overhangs the
// layer by its antialiasing pixel; it must stay where it is put, top and bottom covered.
TEST_F(MaterialViewTest, AViewFillingThePanelStaysInPlace) {
  MaterialView whole(*layer, 12);
  whole.setFrame({0, 0, 480, kPanelHeight});
  const int bottom = int(kPanelHeight) - 3;
  ASSERT_GT(alphaAt(240, bottom), 60);
  spin(1.5);  // a fixed wait: the top edge must not drift down
  EXPECT_GT(alphaAt(240, 2), 60) << "the top edge drifted down";
  EXPECT_GT(alphaAt(240, bottom), 60);
  EXPECT_GT(alphaAt(2, int(kPanelHeight) / 2), 60);
}

TEST(MaterialGeometryTest, RotatedBoundingBoxKeepsTheCentre) {
  const Rect frame{10, 20, 100, 40};
  EXPECT_EQ(rotatedBoundingBox(frame, 0), frame);
  Rect quarter = rotatedBoundingBox(frame, -90);
  EXPECT_NEAR(quarter.width, 40, 1e-9);
  EXPECT_NEAR(quarter.height, 100, 1e-9);
  EXPECT_NEAR(quarter.midX(), frame.midX(), 1e-9);
  EXPECT_NEAR(quarter.midY(), frame.midY(), 1e-9);
  Rect diagonal = rotatedBoundingBox(Rect{0, 0, 10, 10}, 45);
  EXPECT_NEAR(diagonal.width, 10 * std::sqrt(2.0), 1e-9);
}

}  // namespace
}  // namespace brindlet
