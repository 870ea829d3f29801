#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "CardGeometry.h"

namespace brindlet::fan {

// Margin added to each half-extent of a card, so a pointer just off its edge still counts.
inline constexpr double kCardMargin = 12;
// The keep-open band reaches this far below the top of the visible frame.
inline constexpr double kTopBandDepth = 230;
inline constexpr double kFanHeight = 360;
inline constexpr double kMaxPreviewHeight = 720;
inline constexpr double kShortestDismissDelay = 0.45;
inline constexpr double kEdgeBandDepth = 2;
inline constexpr double kDropArmDepth = 6;
inline constexpr double kDropDisarmDistance = 220;

// Whether a page point lies on one of the cards (rotated, widened by kCardMargin).
bool hitsCard(Point page, std::span<const CardHitArea> areas);

// A global point seen by the fan's web view.
struct PagePoint {
  Point point;  // from the view's top-left corner, y down
  bool inside = false;
};

// panelFrame is global; viewFrame is the web view's frame inside the panel (bottom-left origin).
PagePoint toPagePoint(Point global, const Rect& panelFrame, const Rect& viewFrame);

// From 230 points below the top of the visible frame up to the top of the screen, across the
// screen's width; every bound inclusive.
bool inTopBand(Point global, const Rect& screenFrame, const Rect& visibleFrame);

struct KeepOpenInputs {
  bool previewing = false;
  bool composing = false;
  bool dropHovering = false;
  unsigned buttons = 0;  // pressed mouse buttons, bit 0 = left
  Point pointer;         // global
  Rect panelFrame;
  Rect viewFrame;  // the web view inside the panel
  std::span<const CardHitArea> cards;
  Rect screenFrame;  // the fan's screen
  Rect visibleFrame;
};

// Whether the dismissal timer must leave the fan open.
bool keepOpenAtPointer(const KeepOpenInputs& inputs);

// The fan spans the screen's width with its top at the top of the visible frame.
Rect panelFrame(const Rect& screenFrame, const Rect& visibleFrame, bool previewing);

// Index of the first screen holding the point: left, bottom and top edges inclusive, right edge
// exclusive, so a shared vertical edge belongs to the right-hand screen.
std::optional<std::size_t> screenAtPointer(std::span<const Rect> screenFrames, Point global);

// Delay of the dismissal timer: the rest of the peek, never less than 0.45 s.
double dismissDelay(double secondsUntilPeekEnds);

// Edge hover starts in the top 2 points of the screen.
bool inEdgeBand(Point global, const Rect& screenFrame);
// Drop arming happens in the top 6 points of the screen.
bool inDropArmBand(Point global, const Rect& screenFrame);
// The strip along the top of the screen that an armed drop target also covers, over whatever
// panel lies there: from the top edge down to the fan's top (the top of the visible frame),
// never thinner than the arming band.
Rect dropEdgeBand(const Rect& screenFrame, const Rect& visibleFrame);
// An armed drop target lets go more than 220 points below the top of the visible frame.
bool beyondDropDisarm(Point global, const Rect& visibleFrame);

}  // namespace brindlet::fan
