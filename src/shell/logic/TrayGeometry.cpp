#include "TrayGeometry.h"

#include <algorithm>

namespace brindlet::tray {

Rect popupFrame(const Rect& icon, const Rect& vf) {
  double x = icon.maxX() - kPopupSize.width;
  if (x <= vf.minX() + 6) {
    x = vf.minX() + 6;
  }
  x = std::min(x, vf.maxX() - kPopupSize.width - 6);
  const double y = icon.minY() - kPopupSize.height - 4;
  return Rect{x, y, kPopupSize.width, kPopupSize.height};
}

}  // namespace brindlet::tray
