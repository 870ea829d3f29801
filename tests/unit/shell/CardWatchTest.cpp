#include "CardWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "FanGeometry.h"

namespace brindlet::fan {
namespace {

// Each outline lies just inside its card's hit area, turned as the card is: its corners hit the
// card, and the same corners pushed a little further out miss it. Turned the wrong way, the
// corners of a tilted card would fall outside.
TEST(CardWatchTest, OutlinesLieJustInsideEachCardsHitAreaTurnedAsTheCard) {
  const Rect panel{0, 440, 1280, 360};
  const Rect view{0, 0, 1280, 360};
  for (const double degrees : {0.0, 8.0, -30.0}) {
    SCOPED_TRACE(degrees);
    const CardHitArea card{{640, 150}, {150, 190}, degrees * std::numbers::pi / 180};
    const auto outlines = cardWatchOutlines(std::span(&card, 1), panel, view);
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_EQ(outlines[0].size(), 4u);
    const Point centre{640, panel.maxY() - 150};
    const double halfSide =
        std::min(card.size.width, card.size.height) / 2 + kCardMargin - kCardWatchInset;
    const double push = 1 + 2 * kCardWatchInset / halfSide;
    for (const Point& corner : outlines[0]) {
      EXPECT_TRUE(hitsCard(toPagePoint(corner, panel, view).point, std::span(&card, 1)))
          << corner.x << ", " << corner.y;
      const Point beyond{centre.x + (corner.x - centre.x) * push,
                         centre.y + (corner.y - centre.y) * push};
      EXPECT_FALSE(hitsCard(toPagePoint(beyond, panel, view).point, std::span(&card, 1)))
          << beyond.x << ", " << beyond.y;
    }
  }
}

}  // namespace
}  // namespace brindlet::fan
