#include <gtest/gtest.h>

#include <vector>

#include "TrayGeometry.h"

namespace brindlet::tray {
namespace {

TEST(TrayGeometryTest, PopupHangsUnderAnIconInATopPanel) {
  const Rect vf{0, 0, 1280, 776};
  // Mid-screen: right edges line up, top 4 points under the icon.
  EXPECT_EQ(popupFrame({600, 776, 24, 24}, vf), (Rect{392, 646, 232, 126}));
  // Near the left and right edges: 6 points inside.
  EXPECT_EQ(popupFrame({0, 776, 24, 24}, vf).x, 6);
  EXPECT_EQ(popupFrame({1256, 776, 24, 24}, vf).maxX(), 1274);
  // On a second screen the same rule holds against its own frame.
  EXPECT_EQ(popupFrame({1280, 776, 24, 24}, {1280, 0, 1024, 776}).x, 1286);
}

// A 1440 × 900 screen (y up) with the tray at each edge, with and without the panel reserving
// its edge; a rectangle of no size stands for an icon known only by a point.
TEST(TrayGeometryTest, PopupOpensOnTheSideOfTheIconWhereItFits) {
  struct Case {
    const char* name;
    Rect icon;
    Rect visibleFrame;
    PopupSide side;
    Rect frame;
  };
  const Case cases[] = {
      {"top panel",
       {1300, 878, 22, 22},
       {0, 0, 1440, 876},
       PopupSide::below,
       {1090, 748, 232, 126}},
      {"bottom panel",
       {1300, 3, 22, 22},
       {0, 28, 1440, 872},
       PopupSide::above,
       {1090, 29, 232, 126}},
      {"tray at the bottom, nothing reserved",
       {1300, 8, 32, 32},
       {0, 0, 1440, 900},
       PopupSide::above,
       {1100, 44, 232, 126}},
      {"left panel", {12, 500, 24, 24}, {48, 0, 1392, 900}, PopupSide::right, {48, 398, 232, 126}},
      {"right panel",
       {1404, 500, 24, 24},
       {0, 0, 1392, 900},
       PopupSide::left,
       {1160, 398, 232, 126}},
      {"side panel near the top",
       {12, 870, 24, 24},
       {48, 0, 1392, 900},
       PopupSide::right,
       {48, 768, 232, 126}},
      {"bottom-left corner, nothing reserved",
       {4, 4, 24, 24},
       {0, 0, 1440, 900},
       PopupSide::above,
       {6, 32, 232, 126}},
      {"a point at the bottom edge",
       {700, 0, 0, 0},
       {0, 0, 1440, 900},
       PopupSide::above,
       {468, 4, 232, 126}},
      {"a point under a top panel",
       {700, 900, 0, 0},
       {0, 0, 1440, 876},
       PopupSide::below,
       {468, 750, 232, 126}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(popupSide(c.icon, c.visibleFrame), c.side) << c.name;
    EXPECT_EQ(popupFrame(c.icon, c.visibleFrame), c.frame) << c.name;
  }
}

TEST(TrayGeometryTest, PopupNeverCoversTheIconAndStaysInsideTheVisibleFrame) {
  const Rect vf{0, 0, 1440, 900};
  for (double x = 0; x + 32 <= vf.width; x += 37) {
    for (double y = 0; y + 32 <= vf.height; y += 29) {
      const Rect icon{x, y, 32, 32};
      const Rect frame = popupFrame(icon, vf);
      ASSERT_FALSE(frame.intersects(icon)) << x << ", " << y;
      ASSERT_TRUE(frame.minX() >= vf.minX() && frame.maxX() <= vf.maxX() &&
                  frame.minY() >= vf.minY() && frame.maxY() <= vf.maxY())
          << x << ", " << y;
    }
  }
}

TEST(TrayGeometryTest, AFrameTooSmallForThePopupKeepsItUnderTheIcon) {
  EXPECT_EQ(popupSide({100, 100, 24, 24}, {0, 0, 200, 200}), PopupSide::below);
}

// Screens left of, above and below the primary one: the unseen place touches none of them.
TEST(TrayGeometryTest, TheUnseenFrameLiesBesideEveryScreen) {
  const std::vector<std::vector<Rect>> layouts = {
      {},
      {{0, 0, 1280, 800}},
      {{0, 0, 1280, 800}, {-1920, -280, 1920, 1080}},
      {{0, 0, 1280, 800}, {0, 800, 1024, 768}, {1280, -600, 800, 600}},
  };
  for (const auto& screens : layouts) {
    const Rect unseen = unseenFrame(screens);
    EXPECT_EQ(unseen.size(), kPopupSize);
    for (const Rect& screen : screens) {
      EXPECT_FALSE(unseen.intersects(screen)) << screen.x << "," << screen.y;
    }
  }
}

// X keeps every monitor inside the root window, from its origin on, whichever is the primary one
// (the origin of our coordinates). The unseen place lies left of that origin, so a monitor added
// or moved while the popup waits there cannot show it.
TEST(TrayGeometryTest, TheUnseenFrameLiesLeftOfTheRootWindowWhateverTheLayout) {
  struct Layout {
    std::vector<Rect> monitorsInRoot;
    size_t primary;
  };
  const std::vector<Layout> layouts = {
      {{{0, 0, 1280, 800}}, 0},
      {{{0, 0, 1920, 1080}, {1920, 280, 1280, 800}}, 1},
      {{{1280, 0, 1920, 1080}, {0, 200, 1280, 800}}, 0},
      {{{0, 600, 1024, 768}, {1024, 0, 800, 600}, {1824, 600, 2560, 1440}}, 2},
  };
  for (const Layout& layout : layouts) {
    const RootCoordinates root{layout.monitorsInRoot[layout.primary]};
    std::vector<Rect> screens;
    for (const Rect& monitor : layout.monitorsInRoot) {
      screens.push_back(root.fromRoot(monitor));
    }
    EXPECT_LE(root.toRoot(unseenFrame(screens)).maxX(), 0) << layout.primary;
  }
}

}  // namespace
}  // namespace brindlet::tray
