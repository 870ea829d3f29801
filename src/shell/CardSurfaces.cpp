/*
 * Turns each card report from the page into hit areas and blur views. updateMaterials() reads the
 * report against the current notes and fan state, publishes the hit areas, brings the blur views
 * in line with the report and finally tells pointer tracking. Blur views are kept by id between
 * reports, so a card that moves keeps its view.
 */
#include "CardSurfaces.h"

#include <set>

#include "FanViews.h"
#include "MaterialView.h"
#include "NotePanel.h"
#include "PointerControl.h"
#include "SessionStore.h"
#include "ShellState.h"
#include "SurfaceReport.h"

namespace brindlet {
namespace {

// Only the radius a new view is made with; the report's own corner radius replaces it in the same
// pass.
constexpr double kCardMaskRadius = 12;

}  // namespace

CardSurfaces::CardSurfaces(ShellState::CardAreasWriter state, const FanViews& fan,
                           const SessionStore& notes, PointerControl& pointer)
    : state_(state.state()), write_(state), fan_(fan), notes_(notes), pointer_(pointer) {}

CardSurfaces::~CardSurfaces() {
  // Views first: they live in the layer.
  materialViews_.clear();
  materialLayer_.reset();
}

void CardSurfaces::updateMaterials(const nlohmann::json& reported) {
  NotePanel* panel = fan_.panel();
  if (panel == nullptr) {
    return;
  }
  const Rect panelFrame = panel->frame();
  fan::SurfaceContext context;
  context.notes = notes_.items();
  context.previewing = state_.previewing();
  context.composing = state_.composing();
  context.expanded = state_.expanded();
  context.panelSize = {panelFrame.width, panelFrame.height};
  context.contentHeight = panelFrame.height;
  context.appearance = state_.appearance();
  auto report = fan::readSurfaces(reported, context);
  write_.setCardHitAreas(std::move(report.hitAreas));

  std::set<std::string> kept;
  for (const auto& blur : report.blurs) {
    kept.insert(blur.id);
    // The lookup adds an empty slot for a new id, filled just below. An id reported twice shares
    // one view, and the later entry wins.
    auto& view = materialViews_[blur.id];
    if (!view) {
      if (!materialLayer_) {
        materialLayer_ = std::make_unique<MaterialLayer>(*panel);
      }
      view = std::make_unique<MaterialView>(*materialLayer_, kCardMaskRadius);
    }
    view->setAppearance(blur.dark ? MaterialAppearance::darkAqua : MaterialAppearance::aqua);
    // The frame is unrotated: straighten first, then turn again.
    view->setFrameCenterRotation(0);
    view->setFrame({blur.frame.x, blur.frame.y, blur.frame.width, blur.frame.height});
    view->setFrameCenterRotation(blur.rotationDegrees);
    view->setCornerRadius(blur.cornerRadius);
    view->setAlpha(blur.alpha);
  }
  // Views whose id is absent from this report go; with ids a and b held and only b reported, a is
  // destroyed.
  std::erase_if(materialViews_, [&](const auto& entry) { return !kept.contains(entry.first); });

  // Comes last, so tracking works with the new hit areas.
  pointer_.cardAreasChanged();
}

std::optional<Rect> CardSurfaces::materialFrame(const std::string& id) const {
  const auto found = materialViews_.find(id);
  if (found == materialViews_.end()) {
    return std::nullopt;
  }
  return found->second->frame();
}

void CardSurfaces::clearMaterials() {
  // The layer stays for the next report, and the hit areas are left as they are.
  materialViews_.clear();
}

}  // namespace brindlet
