#pragma once

// Where the status popup opens: under the icon, its right edge at the icon's, kept 6 points
// inside the visible frame.

#include "Geometry.h"

namespace brindlet::tray {

inline constexpr Size kPopupSize{232, 126};

Rect popupFrame(const Rect& icon, const Rect& visibleFrame);

}  // namespace brindlet::tray
