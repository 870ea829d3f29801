#pragma once

// Display-free value types of the coordinate model: points (GDK logical pixels) in one global
// space whose origin is the bottom-left corner of the primary monitor, y growing upwards.

#include <algorithm>

namespace brindlet {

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
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  // Half-open on the right and top, like a pixel grid.
  bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
  bool intersects(const Rect& o) const {
    return std::max(x, o.x) < std::min(maxX(), o.maxX()) &&
           std::max(y, o.y) < std::min(maxY(), o.maxY());
  }
  bool operator==(const Rect&) const = default;
};

// Converts between the global space above and X11/GDK root coordinates (origin top-left of
// the root window, y down). Only the primary monitor's root rectangle is needed for that.
struct RootCoordinates {
  Rect primaryInRoot;  // primary monitor geometry, in root coordinates

  double primaryBottom() const { return primaryInRoot.y + primaryInRoot.height; }
  Point fromRoot(Point root) const { return {root.x - primaryInRoot.x, primaryBottom() - root.y}; }
  Point toRoot(Point global) const {
    return {global.x + primaryInRoot.x, primaryBottom() - global.y};
  }
  Rect fromRoot(const Rect& root) const {
    return {root.x - primaryInRoot.x, primaryBottom() - (root.y + root.height), root.width,
            root.height};
  }
  Rect toRoot(const Rect& global) const {
    return {global.x + primaryInRoot.x, primaryBottom() - (global.y + global.height), global.width,
            global.height};
  }
};

}  // namespace brindlet
