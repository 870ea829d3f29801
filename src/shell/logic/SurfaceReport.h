#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "CardGeometry.h"
#include "InboxItem.h"

namespace brindlet::fan {

// Only the first entries of a report are looked at.
inline constexpr std::size_t kMaxReportedSurfaces = 12;
// Widest card the page may report, whatever the panel's width.
inline constexpr double kMaxSurfaceWidth = 800;
// Cards at or below this opacity let clicks through.
inline constexpr double kClickableOpacity = 0.01;

// What the fan looked like when the page reported its cards.
struct SurfaceContext {
  std::span<const InboxItem> notes;  // the store's current notes
  bool previewing = false;
  bool composing = false;
  bool expanded = false;
  Size panelSize;
  double contentHeight = 0;  // height of the panel's content view
  std::string appearance;    // "glass", "paper" or "graphite"
};

// Where the blur under one note card goes, in the content view's bottom-left coordinates.
struct BlurPlacement {
  std::string id;
  Rect frame;                  // unrotated
  double rotationDegrees = 0;  // counter-clockwise about the frame's centre
  double cornerRadius = 0;
  double alpha = 0;
  bool dark = false;
  bool operator==(const BlurPlacement&) const = default;
};

struct SurfaceReport {
  std::vector<CardHitArea> hitAreas;  // in report order
  // One per note card that keeps a blur; blurs of notes not listed here go away.
  std::vector<BlurPlacement> blurs;
};

// Reads the page's "surfaces" list. Entries that are not objects, name an id that is not current,
// lack a numeric field, or have a size the panel cannot hold are skipped.
SurfaceReport readSurfaces(const nlohmann::json& surfaces, const SurfaceContext& context);

}  // namespace brindlet::fan
