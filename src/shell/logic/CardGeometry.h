#pragma once

// Value types of the fan rules, free of any display library. Global positions use one space whose
// origin is the bottom-left corner of the primary screen, y growing upwards; page positions are
// measured from the top-left corner of the fan's web view, y growing downwards.

namespace brindlet::fan {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  bool operator==(const Rect&) const = default;
};

// A card as the page reported it: centre in page points, unrotated size, clockwise angle in
// radians.
struct CardHitArea {
  Point centre;
  Size size;
  double angle = 0;
  bool operator==(const CardHitArea&) const = default;
};

}  // namespace brindlet::fan
