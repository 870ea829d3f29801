/*
 * Works out the settings window's drag zones, drag limits and frames from plain numbers, without
 * state. isDragZone and dragZoneRects read the same constants, so a changed band or strip moves
 * both.
 */
#include "SettingsGeometry.h"

#include <algorithm>
#include <cmath>

namespace brindlet::settings {
namespace {

constexpr double kTopBand = 40;
constexpr double kHoleTop = 6;
constexpr double kHoleBottom = 30;
constexpr double kHoleLeft = 6;
constexpr double kHoleRight = 70;
constexpr double kSideStrip = 12;
constexpr double kBottomStrip = 14;

}  // namespace

bool isDragZone(double x, double fromTop, Size window) {
  if (x < 0 || x > window.width || fromTop < 0 || fromTop > window.height) {
    return false;
  }
  if (fromTop < kTopBand) {
    const bool inHole =
        fromTop >= kHoleTop && fromTop <= kHoleBottom && x >= kHoleLeft && x <= kHoleRight;
    return !inHole;
  }
  return x < kSideStrip || x > window.width - kSideStrip || window.height - fromTop < kBottomStrip;
}

std::vector<Rect> dragZoneRects(Size window) {
  const double w = window.width;
  const double h = window.height;
  const double holeHeight = kHoleBottom - kHoleTop;
  // Four rectangles surround the hole in the top band and three line the edges below it; the
  // bottom one starts inside the side strips so that they do not overlap.
  std::vector<Rect> rects = {
      {0, 0, w, kHoleTop},
      {0, kHoleTop, kHoleLeft, holeHeight},
      {kHoleRight, kHoleTop, w - kHoleRight, holeHeight},
      {0, kHoleBottom, w, kTopBand - kHoleBottom},
      {0, kTopBand, kSideStrip, h - kTopBand},
      {w - kSideStrip, kTopBand, kSideStrip, h - kTopBand},
      {kSideStrip, h - kBottomStrip, w - 2 * kSideStrip, kBottomStrip},
  };
  std::erase_if(rects, [](const Rect& rect) { return rect.isEmpty(); });
  return rects;
}

Point clampDragOrigin(Point proposed, Size window, const Rect& vf) {
  // For a window 420 wide and a visible frame from 0 to 1000, x stays between -340 and 920.
  Point origin{std::max(proposed.x, vf.minX() - window.width + 80),
               std::max(proposed.y, vf.minY() - window.height + 40)};
  origin.x = std::min(origin.x, vf.maxX() - 80);
  origin.y = std::min(origin.y, vf.maxY() - window.height);
  return origin;
}

std::optional<Rect> frameForContentHeight(const Rect& frame, const Rect& vf, double height) {
  // With 800 points of visible height the cap is 776: a page of 300 gets 442, one of 900 gets 776.
  const double fitted = std::min(std::max(vf.height - 24, 350.0), std::max(height, kInitialHeight));
  if (std::abs(frame.height - fitted) <= 1) {
    return std::nullopt;
  }
  // The top edge stays put unless the bottom would come closer than 12 points to the visible
  // frame's lower edge.
  return Rect{frame.x, std::max(frame.maxY() - fitted, vf.minY() + 12), frame.width, fitted};
}

Rect centeredFrame(Size window, const Rect& vf) {
  return Rect{vf.midX() - window.width / 2, vf.midY() - window.height / 2, window.width,
              window.height};
}

}  // namespace brindlet::settings
