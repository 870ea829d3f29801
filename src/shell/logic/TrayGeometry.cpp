#include "TrayGeometry.h"

#include <algorithm>
#include <array>
#include <optional>

namespace brindlet::tray {
namespace {

constexpr double kGap = 4;
constexpr double kInset = 6;

// Lower bound first, then the upper one: a frame too small for both keeps the upper.
double clampInside(double value, double low, double high) {
  return std::min(std::max(value, low), high);
}

Rect frameOn(PopupSide side, const Rect& icon, const Rect& vf) {
  const double w = kPopupSize.width;
  const double h = kPopupSize.height;
  switch (side) {
    case PopupSide::below:
    case PopupSide::above: {
      double x = icon.maxX() - w;
      if (x <= vf.minX() + kInset) {
        x = vf.minX() + kInset;
      }
      x = std::min(x, vf.maxX() - w - kInset);
      const double y = side == PopupSide::below ? std::min(icon.minY() - h - kGap, vf.maxY() - h)
                                                : std::max(icon.maxY() + kGap, vf.minY());
      return {x, y, w, h};
    }
    case PopupSide::right:
    case PopupSide::left: {
      const double x = side == PopupSide::right ? std::max(icon.maxX() + kGap, vf.minX())
                                                : std::min(icon.minX() - kGap - w, vf.maxX() - w);
      const double y = clampInside(icon.maxY() - h, vf.minY() + kInset, vf.maxY() - h - kInset);
      return {x, y, w, h};
    }
  }
  return {};
}

bool inside(const Rect& frame, const Rect& vf) {
  return frame.minX() >= vf.minX() && frame.maxX() <= vf.maxX() && frame.minY() >= vf.minY() &&
         frame.maxY() <= vf.maxY();
}

bool fits(PopupSide side, const Rect& icon, const Rect& vf) {
  const Rect frame = frameOn(side, icon, vf);
  return inside(frame, vf) && !frame.intersects(icon);
}

// The edge a panel reserves, when the icon lies beyond it.
std::optional<PopupSide> awayFromReservedEdge(const Rect& icon, const Rect& vf) {
  if (icon.midY() >= vf.maxY()) {
    return PopupSide::below;
  }
  if (icon.midY() <= vf.minY()) {
    return PopupSide::above;
  }
  if (icon.midX() <= vf.minX()) {
    return PopupSide::right;
  }
  if (icon.midX() >= vf.maxX()) {
    return PopupSide::left;
  }
  return std::nullopt;
}

}  // namespace

PopupSide popupSide(const Rect& icon, const Rect& vf) {
  const auto away = awayFromReservedEdge(icon, vf);
  if (away && fits(*away, icon, vf)) {
    return *away;
  }
  constexpr std::array kOrder{PopupSide::below, PopupSide::above, PopupSide::right,
                              PopupSide::left};
  for (PopupSide side : kOrder) {
    if (fits(side, icon, vf)) {
      return side;
    }
  }
  // A frame too small for the popup anywhere: the usual place, kept inside as far as it goes.
  return away.value_or(PopupSide::below);
}

Rect popupFrame(const Rect& icon, const Rect& vf) {
  return frameOn(popupSide(icon, vf), icon, vf);
}

Rect unseenFrame(const std::vector<Rect>& screenFrames) {
  // Left of the leftmost screen and above the highest, with room to spare for a window
  // manager's frame and shadow.
  constexpr double kClearance = 100;
  double left = 0;
  double top = 0;
  for (const Rect& frame : screenFrames) {
    left = std::min(left, frame.minX());
    top = std::max(top, frame.maxY());
  }
  return {left - kPopupSize.width - kClearance, top + kClearance, kPopupSize.width,
          kPopupSize.height};
}

}  // namespace brindlet::tray
