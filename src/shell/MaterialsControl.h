#pragma once

// What the fan asks of the blur views under its cards (CardSurfaces does it).

namespace brindlet {

class MaterialsControl {
 public:
  virtual ~MaterialsControl() = default;
  // The hidden fan shows no blur.
  virtual void clearMaterials() = 0;
};

}  // namespace brindlet
