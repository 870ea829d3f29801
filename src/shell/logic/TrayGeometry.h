#pragma once

// Where the status popup opens, from the icon's rectangle (or a point standing for it, a
// rectangle of no size) and the visible frame of the icon's screen. The tray may sit at any edge:
// the popup opens on the side of the icon where it fits, never over the icon, inside the visible
// frame.
//  - An icon outside the visible frame sits on a panel that reserves its edge: the popup opens
//    away from that edge (under a top panel, above a bottom one, beside a side one).
//  - Otherwise under the icon, else above it, else beside it (right, then left).
// Under or above, the popup's right edge lines up with the icon's and stays 6 points inside the
// frame; beside, its top lines up with the icon's, 6 points inside. 4 points separate it from the
// icon.

#include <vector>

#include "Geometry.h"

namespace brindlet::tray {

inline constexpr Size kPopupSize{232, 126};
// The popup's corners and the mask of the material under its page.
inline constexpr double kCornerRadius = 12;

enum class PopupSide { below, above, right, left };

// The side the popup opens on, and its frame there.
PopupSide popupSide(const Rect& icon, const Rect& visibleFrame);
Rect popupFrame(const Rect& icon, const Rect& visibleFrame);
// Where the popup draws its first frame unseen: beside every screen (their frames), touching
// none, so that no desktop shows it, with or without a compositor.
Rect unseenFrame(const std::vector<Rect>& screenFrames);

}  // namespace brindlet::tray
