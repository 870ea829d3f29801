#include <gtest/gtest.h>

#include "TrayGeometry.h"

namespace brindlet::tray {
namespace {

TEST(TrayGeometryTest, PopupHangsUnderTheIconInsideTheVisibleFrame) {
  const Rect vf{0, 0, 1280, 776};
  // Mid-screen: right edges line up, top 4 points under the icon.
  EXPECT_EQ(popupFrame({600, 776, 24, 24}, vf), (Rect{392, 646, 232, 126}));
  // Near the left and right edges: 6 points inside.
  EXPECT_EQ(popupFrame({0, 776, 24, 24}, vf).x, 6);
  EXPECT_EQ(popupFrame({1256, 776, 24, 24}, vf).maxX(), 1274);
  // On a second screen the same rule holds against its own frame.
  EXPECT_EQ(popupFrame({1280, 776, 24, 24}, {1280, 0, 1024, 776}).x, 1286);
}

}  // namespace
}  // namespace brindlet::tray
