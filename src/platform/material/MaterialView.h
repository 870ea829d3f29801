#pragma once

// Blur surfaces under a panel's web view: each view is a rotated rounded shape painted by a
// child widget in a layer below the web view, in the appearance's colours and opaque enough to
// read text on whatever desktop lies behind. The layer also publishes the union of the shapes'
// bounding boxes as _KDE_NET_WM_BLUR_BEHIND_REGION on the panel's X window, so compositors that
// support it blur what lies behind them.

#include <memory>

#include "Geometry.h"

namespace brindlet {

class NotePanel;

enum class MaterialAppearance { aqua, darkAqua };

// The bounding box of `frame` rotated by `degrees` about its centre.
Rect rotatedBoundingBox(const Rect& frame, double degrees);

// The panel must outlive its layer; views may outlive the layer (they then show nothing).
class MaterialLayer {
 public:
  explicit MaterialLayer(NotePanel& panel);
  MaterialLayer(const MaterialLayer&) = delete;
  MaterialLayer& operator=(const MaterialLayer&) = delete;
  ~MaterialLayer();

 private:
  friend class MaterialView;
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

class MaterialView {
 public:
  // maskRadius: the radius of the rounded mask the view is cut with (12 for cards).
  MaterialView(MaterialLayer& layer, double maskRadius);
  MaterialView(const MaterialView&) = delete;
  MaterialView& operator=(const MaterialView&) = delete;
  ~MaterialView();

  void setAppearance(MaterialAppearance appearance);
  // The unrotated frame, in the layer's coordinates: origin at the bottom-left, y up.
  void setFrame(Rect frame);
  // Degrees about the frame's centre, counter-clockwise positive.
  void setFrameCenterRotation(double degrees);
  // Rounds the corners further (on top of the mask).
  void setCornerRadius(double radius);
  // Clamped to 0...1.
  void setAlpha(double alpha);

  MaterialAppearance appearance() const;
  Rect frame() const;
  double frameCenterRotation() const;
  double cornerRadius() const;
  // The radius of the rounded mask the view is cut with.
  double maskRadius() const;
  double alpha() const;
  // The rotated shape's bounding box, in the same coordinates as the frame.
  Rect boundingBox() const;

 private:
  friend class MaterialLayer;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
