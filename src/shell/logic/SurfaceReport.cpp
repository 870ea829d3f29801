/*
 * Turns the page's JSON list of drawn cards into click areas and blur placements for the panel.
 * Each entry is read and checked against the context first, and one that fails a check is dropped
 * whole while the rest are still read. An accepted entry can give a hit area, a blur, both or
 * neither, since the two are decided separately. Hit areas keep the page's coordinates with the
 * angle in radians, while blurs are flipped into the content view's. Nothing is kept between
 * calls.
 */
#include "SurfaceReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace brindlet::fan {
namespace {

using Json = nlohmann::json;

// Cards are drawn with 12-point corners at these widths; blurs scale their corners alike.
constexpr double kCardCornerRadius = 12;
constexpr double kTextCardWidth = 150;
constexpr double kImageCardWidth = 160;

struct Entry {
  std::string id;
  double x, y, width, height, angle, opacity;
};

const InboxItem* findNote(std::span<const InboxItem> notes, const std::string& id) {
  const auto found = std::find_if(notes.begin(), notes.end(),
                                  [&](const InboxItem& note) { return note.id == id; });
  return found == notes.end() ? nullptr : &*found;
}

// These ids count only while the matching state holds, so a late report of a preview that has
// ended adds no hit area.
bool specialIdAccepted(const std::string& id, const SurfaceContext& context) {
  if (id == "__preview") {
    return context.previewing;
  }
  if (id == "__composer") {
    return context.composing;
  }
  if (id == "__compose-trigger" || id == "__empty-wrap") {
    return context.expanded;
  }
  return false;
}

std::optional<double> finiteNumber(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) {
    return std::nullopt;
  }
  const double value = found->get<double>();
  // A NaN has to stop here: the size comparisons in readEntry are all false for it, so it would
  // pass as a width.
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<Entry> readEntry(const Json& raw, const SurfaceContext& context) {
  if (!raw.is_object()) {
    return std::nullopt;
  }
  const auto idField = raw.find("id");
  if (idField == raw.end() || !idField->is_string()) {
    return std::nullopt;
  }
  Entry entry{idField->get<std::string>(), 0, 0, 0, 0, 0, 0};
  if (findNote(context.notes, entry.id) == nullptr && !specialIdAccepted(entry.id, context)) {
    return std::nullopt;
  }
  const std::array<std::pair<const char*, double*>, 6> fields{{{"x", &entry.x},
                                                               {"y", &entry.y},
                                                               {"width", &entry.width},
                                                               {"height", &entry.height},
                                                               {"angle", &entry.angle},
                                                               {"opacity", &entry.opacity}}};
  for (const auto& [key, target] : fields) {
    const auto value = finiteNumber(raw, key);
    if (!value) {
      return std::nullopt;
    }
    *target = *value;
  }
  // A panel 1000 wide allows cards up to 800, one 600 wide up to 600. The position is not checked,
  // so a card may lie partly outside the panel.
  const double maxWidth = std::min(context.panelSize.width, kMaxSurfaceWidth);
  if (entry.width <= 0 || entry.width > maxWidth || entry.height <= 0 ||
      entry.height > context.panelSize.height) {
    return std::nullopt;
  }
  return entry;
}

// An entry's x and y are the card's centre. With a content height of 400, a card centred at y 100
// and 80 high has its bottom edge at 400 - 100 - 40 = 260.
BlurPlacement placeBlur(const Entry& entry, const InboxItem& note, const SurfaceContext& context) {
  const double base = note.kind() == "text" ? kTextCardWidth : kImageCardWidth;
  BlurPlacement blur;
  blur.id = entry.id;
  // The page measures from the top-left; the content view from the bottom-left.
  blur.frame = {entry.x - entry.width / 2, context.contentHeight - entry.y - entry.height / 2,
                entry.width, entry.height};
  // The page turns clockwise, the content view counter-clockwise.
  blur.rotationDegrees = -entry.angle;
  // A text card reported 75 wide is at half size, so its radius is 75 / 150 * 12 = 6.
  blur.cornerRadius = entry.width / base * kCardCornerRadius;
  // readEntry does not limit the opacity, so 1.2 arrives here and becomes 1.
  blur.alpha = std::clamp(entry.opacity, 0.0, 1.0);
  blur.dark = context.appearance == "graphite";
  return blur;
}

}  // namespace

SurfaceReport readSurfaces(const Json& surfaces, const SurfaceContext& context) {
  SurfaceReport report;
  if (!surfaces.is_array()) {
    return report;
  }
  const bool blurs = context.appearance != "paper";
  const std::size_t count = std::min(surfaces.size(), kMaxReportedSurfaces);
  // Skipped entries use up places under the limit too.
  for (std::size_t index = 0; index < count; ++index) {
    const auto entry = readEntry(surfaces[index], context);
    if (!entry) {
      continue;
    }
    // A card too faint to click can still get a blur below.
    if (entry->opacity > kClickableOpacity) {
      report.hitAreas.push_back({{entry->x, entry->y},
                                 {entry->width, entry->height},
                                 entry->angle * std::numbers::pi / 180});
    }
    // An entry let in by a special id alone has no note, and so gets no blur.
    const InboxItem* note = findNote(context.notes, entry->id);
    if (!blurs || note == nullptr) {
      continue;
    }
    auto placement = placeBlur(*entry, *note, context);
    // A note reported twice keeps one blur, placed as the later entry says.
    const auto earlier =
        std::find_if(report.blurs.begin(), report.blurs.end(),
                     [&](const BlurPlacement& blur) { return blur.id == placement.id; });
    if (earlier != report.blurs.end()) {
      *earlier = std::move(placement);
    } else {
      report.blurs.push_back(std::move(placement));
    }
  }
  return report;
}

}  // namespace brindlet::fan
