#include "EdgeWatch.h"

#include <algorithm>

#include "FanGeometry.h"

namespace brindlet::fan {
namespace {

// The band's rows down to its lowest, which counts as inside (y at the band's depth): in
// points, the depth plus one device pixel.
double stripDepth(const Screen& screen) {
  return kEdgeBandDepth + 1 / std::max(1.0, screen.scaleFactor);
}

}  // namespace

std::vector<Rect> edgeWatchZones(std::span<const Screen> screens) {
  std::vector<Rect> zones;
  zones.reserve(screens.size());
  for (const Screen& screen : screens) {
    const Rect& frame = screen.frame;
    const double depth = stripDepth(screen);
    zones.push_back({frame.minX(), frame.maxY() - depth, frame.width, depth});
  }
  return zones;
}

bool farFromEdgeWatch(Point global, std::span<const Screen> screens) {
  for (const Screen& screen : screens) {
    const Rect& frame = screen.frame;
    const bool beside = global.x >= frame.minX() && global.x < frame.maxX();
    const bool near = global.y >= frame.maxY() - stripDepth(screen) && global.y <= frame.maxY();
    if (beside && near) {
      return false;
    }
  }
  return true;
}

}  // namespace brindlet::fan
