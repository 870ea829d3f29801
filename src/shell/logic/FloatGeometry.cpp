/*
 * Sizes, places, scales and fades a floating note by arithmetic alone, with no state kept between
 * calls. The window size and the cascade offset are worked out first, since the origin is computed
 * from both.
 */
#include "FloatGeometry.h"

#include <algorithm>

namespace brindlet::floats {

namespace {

constexpr Size kTextSize{320, 220};
constexpr Size kUnknownImageSize{340, 260};
constexpr double kCascadeStep = 26;
constexpr int kCascadeCycle = 5;
constexpr double kBelowTop = 180;
constexpr double kSideMargin = 16;
constexpr double kEndMargin = 24;
constexpr double kResizeFactor = 1.08;

}  // namespace

Size windowSize(bool isText, std::optional<int> width, std::optional<int> height) {
  if (isText) {
    return kTextSize;
  }
  if (!width || !height || *width < 1 || *height < 1) {
    return kUnknownImageSize;
  }
  const double w = *width;
  const double h = *height;
  // A 1600 by 1200 picture gets width 420 and height 315 plus 32, so 347. The 32 is added after
  // the clamp, so the height can reach 412.
  const double windowWidth = std::clamp(w / 2, 240.0, 420.0);
  const double scaledHeight = windowWidth * h / w;
  return {windowWidth, std::clamp(scaledHeight, 160.0, 380.0) + 32};
}

double cascadeOffset(int openCount) {
  return kCascadeStep * (openCount % kCascadeCycle);
}

Point windowOrigin(const Rect& visible, Size size, double cascade) {
  double x = visible.midX() - size.width / 2 + cascade;
  // Y grows upward, so subtracting the cascade steps down while x steps right.
  double y = visible.maxY() - size.height - kBelowTop - cascade;
  x = std::max(x, visible.minX() + kSideMargin);
  y = std::max(y, visible.minY() + kEndMargin);
  x = std::min(x, visible.maxX() - size.width - kSideMargin);
  y = std::min(y, visible.maxY() - size.height - kEndMargin);
  return {x, y};
}

Rect resizedFrame(const Rect& frame, double delta) {
  // Shrinking divides by the grow factor, so one step undoes the other unless a clamp cut in. A
  // delta of 0 shrinks.
  const double factor = delta > 0 ? kResizeFactor : 1 / kResizeFactor;
  const double width = std::clamp(frame.width * factor, 180.0, 960.0);
  const double height = std::clamp(frame.height * factor, 120.0, 720.0);
  return {frame.midX() - width / 2, frame.midY() - height / 2, width, height};
}

double clampedOpacity(double opacity) {
  return std::clamp(opacity, 0.5, 1.0);
}

}  // namespace brindlet::floats
