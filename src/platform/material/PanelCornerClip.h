#pragma once

// Cuts everything a panel draws, its web page included, to a rounded rectangle filling the
// panel, for as long as the clip object lives.

#include <memory>

namespace brindlet {

class NotePanel;

class PanelCornerClip {
 public:
  PanelCornerClip(NotePanel& panel, double radius);
  PanelCornerClip(const PanelCornerClip&) = delete;
  PanelCornerClip& operator=(const PanelCornerClip&) = delete;
  ~PanelCornerClip();

  double radius() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// What the window system shows of the panel: true when its bounding shape leaves out all four
// corner pixels and keeps its centre and the middle of each edge. False without a mapped window.
bool panelCornersCutAway(const NotePanel& panel);

}  // namespace brindlet
