#pragma once

// Where the status popup opens: under the icon, its right edge at the icon's, kept 6 points
// inside the visible frame.

#include "Geometry.h"

namespace brindlet::tray {

inline constexpr Size kPopupSize{232, 126};
// The popup's corners and the mask of the material under its page.
inline constexpr double kCornerRadius = 12;

Rect popupFrame(const Rect& icon, const Rect& visibleFrame);

}  // namespace brindlet::tray
