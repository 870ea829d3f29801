#include "EdgeWatch.h"

namespace brindlet::fan {
namespace {

constexpr double kWatchDepth = 8;  // points below a screen's top; the edge band is 2
constexpr double kClearance = 16;

}  // namespace

std::vector<Rect> edgeWatchZones(std::span<const Screen> screens) {
  std::vector<Rect> zones;
  zones.reserve(screens.size());
  for (const Screen& screen : screens) {
    const Rect& frame = screen.frame;
    zones.push_back({frame.minX(), frame.maxY() - kWatchDepth, frame.width, kWatchDepth});
  }
  return zones;
}

bool farFromEdgeWatch(Point global, std::span<const Screen> screens) {
  for (const Screen& screen : screens) {
    const Rect& frame = screen.frame;
    const bool besideStrip =
        global.x >= frame.minX() - kClearance && global.x < frame.maxX() + kClearance;
    const bool nearTop = global.y >= frame.maxY() - kWatchDepth - kClearance &&
                         global.y <= frame.maxY() + kClearance;
    if (besideStrip && nearTop) {
      return false;
    }
  }
  return true;
}

}  // namespace brindlet::fan
