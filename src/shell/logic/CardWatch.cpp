/*
 * Turns each card's hit area into four global corners by running the test in hitsCard backwards:
 * from the card's own axes to page points, then to global ones. Outlines keep the order of the
 * cards.
 */
#include "CardWatch.h"

#include <cmath>
#include <utility>

#include "FanGeometry.h"

namespace brindlet::fan {

std::vector<std::vector<Point>> cardWatchOutlines(std::span<const CardHitArea> cards,
                                                  const Rect& panelFrame, const Rect& viewFrame) {
  std::vector<std::vector<Point>> outlines;
  outlines.reserve(cards.size());
  for (const CardHitArea& card : cards) {
    // A card 100 wide gives 50 + kCardMargin - 2, two points inside the limit hitsCard accepts.
    const double halfWidth = card.size.width / 2 + kCardMargin - kCardWatchInset;
    const double halfHeight = card.size.height / 2 + kCardMargin - kCardWatchInset;
    const double cosine = std::cos(card.angle);
    const double sine = std::sin(card.angle);
    auto& outline = outlines.emplace_back();
    for (const auto& [u, v] :
         {std::pair{-halfWidth, -halfHeight}, std::pair{halfWidth, -halfHeight},
          std::pair{halfWidth, halfHeight}, std::pair{-halfWidth, halfHeight}}) {
      // The hit test's rotation undone: page points, y down from the view's top.
      const double pageX = card.centre.x + cosine * u - sine * v;
      const double pageY = card.centre.y + sine * u + cosine * v;
      // Page y of 0 lands on the view's top edge, hence the height added before subtracting.
      outline.push_back({panelFrame.x + viewFrame.x + pageX,
                         panelFrame.y + viewFrame.y + viewFrame.height - pageY});
    }
  }
  return outlines;
}

}  // namespace brindlet::fan
