// The page's card report: hit areas for click-through and the blur views under note cards.

#include <set>

#include "AppDelegate.h"
#include "NotePanel.h"
#include "SessionStore.h"
#include "SurfaceReport.h"

namespace brindlet {
namespace {

constexpr double kCardMaskRadius = 12;

}  // namespace

void AppDelegate::updateMaterials(const nlohmann::json& reported) {
  if (!fan.panel) {
    return;
  }
  const Rect panelFrame = fan.panel->frame();
  fan::SurfaceContext context;
  if (notes.store) {
    context.notes = notes.store->items();
  }
  context.previewing = fan.previewing;
  context.composing = fan.composing;
  context.expanded = fan.expanded;
  context.panelSize = {panelFrame.width, panelFrame.height};
  context.contentHeight = panelFrame.height;
  context.appearance = texts.appearance;
  auto report = fan::readSurfaces(reported, context);
  surfaces.cardHitAreas = std::move(report.hitAreas);

  std::set<std::string> kept;
  for (const auto& blur : report.blurs) {
    kept.insert(blur.id);
    auto& view = surfaces.materialViews[blur.id];
    if (!view) {
      if (!surfaces.materialLayer) {
        surfaces.materialLayer = std::make_unique<MaterialLayer>(*fan.panel);
      }
      view = std::make_unique<MaterialView>(*surfaces.materialLayer, kCardMaskRadius);
    }
    view->setAppearance(blur.dark ? MaterialAppearance::darkAqua : MaterialAppearance::aqua);
    // The frame is unrotated: straighten first, then turn again.
    view->setFrameCenterRotation(0);
    view->setFrame({blur.frame.x, blur.frame.y, blur.frame.width, blur.frame.height});
    view->setFrameCenterRotation(blur.rotationDegrees);
    view->setCornerRadius(blur.cornerRadius);
    view->setAlpha(blur.alpha);
  }
  std::erase_if(surfaces.materialViews,
                [&](const auto& entry) { return !kept.contains(entry.first); });

  // Click-through follows the new areas at once, without waiting for the pointer to move.
  updatePointerHitTest(Screens::mouseLocation());
}

}  // namespace brindlet
