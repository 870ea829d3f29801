#pragma once

// The page's card report: hit areas for click-through and the blur views under note cards.

#include <cstddef>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CardGeometry.h"
#include "Geometry.h"
#include "MaterialsControl.h"
#include "ShellState.h"

namespace brindlet {

class FanViews;
class MaterialLayer;
class MaterialView;
class PointerControl;
class SessionStore;

class CardSurfaces : public MaterialsControl {
 public:
  // Pointer tracking hears of each report (`pointer` is only stored here).
  CardSurfaces(ShellState::CardAreasWriter state, const FanViews& fan, const SessionStore& notes,
               PointerControl& pointer);
  CardSurfaces(const CardSurfaces&) = delete;
  CardSurfaces& operator=(const CardSurfaces&) = delete;
  ~CardSurfaces() override;

  void updateMaterials(const nlohmann::json& reported);
  void clearMaterials() override;
  std::size_t materialViewCount() const { return materialViews_.size(); }
  // The unrotated frame of the blur view laid under a note's card, in the panel's bottom-left
  // coordinates; nothing when the card has none.
  std::optional<Rect> materialFrame(const std::string& id) const;

 private:
  const ShellState& state_;
  ShellState::CardAreasWriter write_;
  const FanViews& fan_;
  const SessionStore& notes_;
  PointerControl& pointer_;
  // Made with the first blur view; the fan's panel outlives it.
  std::unique_ptr<MaterialLayer> materialLayer_;
  std::map<std::string, std::unique_ptr<MaterialView>> materialViews_;
};

}  // namespace brindlet
