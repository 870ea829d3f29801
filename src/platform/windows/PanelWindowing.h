#pragma once

// Window-manager requests for a panel that behaves as an ordinary window (the settings window,
// floating notes): its stacking, minimising, its alpha, and hearing when it gains
// or loses focus.

#include <functional>
#include <memory>

namespace brindlet {

class NotePanel;

// Above other windows (while ours has the focus) or at the normal level.
void setPanelKeepAbove(NotePanel& panel, bool above);
void miniaturizePanel(NotePanel& panel);
void deminiaturizePanel(NotePanel& panel);
bool panelIsMiniaturized(const NotePanel& panel);
// The whole window's alpha, through the compositor (without one the window stays opaque).
void setPanelAlpha(NotePanel& panel, double alpha);
double panelAlpha(const NotePanel& panel);

// Calls back when the panel gains or loses the keyboard focus, and when it comes back from
// being minimised; stops when destroyed.
class PanelWindowWatch {
 public:
  struct Handlers {
    std::function<void(bool focused)> focusChanged;
    std::function<void()> deminiaturized;
  };
  PanelWindowWatch(NotePanel& panel, Handlers handlers);
  PanelWindowWatch(const PanelWindowWatch&) = delete;
  PanelWindowWatch& operator=(const PanelWindowWatch&) = delete;
  ~PanelWindowWatch();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
