#pragma once

// A borderless, transparent, always-on-top panel that never becomes the main window. Its GTK
// side (the window, extra child widgets) is in NotePanelInternals.h, for the platform layer.

#include <functional>
#include <memory>
#include <string>

#include "Geometry.h"

namespace brindlet {

class WebView;

enum class PanelLevel {
  Floating,   // keep-above utility panel (fan, settings, floating notes)
  PopupMenu,  // the status-item popup: while shown, above every floating panel of ours
};

class NotePanel {
 public:
  NotePanel(Rect frame, PanelLevel level = PanelLevel::Floating);
  NotePanel(const NotePanel&) = delete;
  NotePanel& operator=(const NotePanel&) = delete;
  ~NotePanel();

  // Whether the panel may take keyboard focus. False at creation.
  void setKeyboardAccess(bool allowed);
  // Panels stay out of the taskbar unless told otherwise.
  void setShowsInTaskbar(bool shows);
  bool keyboardAccess() const;

  void setTitle(const std::string& title);

  // Frame in global coordinates (points, bottom-left origin).
  void setFrame(Rect frame);
  Rect frame() const;

  // Shows and raises the panel without taking focus.
  void orderFrontRegardless();
  // Shows, raises and focuses the panel (only when keyboardAccess is set).
  void makeKeyAndOrderFront();
  void orderOut();
  bool isVisible() const;
  // A concealed panel may be shown (mapped, its content drawing as usual) while the compositor
  // shows nothing of it and every click passes through it. Lifting it shows what it drew
  // meanwhile, at once.
  void setConcealed(bool concealed);

  // An unmanaged panel stands exactly at its frame, also beside every screen: the window
  // manager neither places nor stacks it. Set while the panel is ordered out; it holds from the
  // next time it is shown.
  void setUnmanaged(bool unmanaged);

  // An unmanaged panel is never given the focus: while shown it can hold the keyboard itself,
  // the way a pop-up menu does, every key press coming to it until released. False when another
  // program holds the keyboard.
  bool grabKeyboard();
  void releaseKeyboard();

  // True lets every click pass through to the windows below.
  void setIgnoresMouseEvents(bool ignores);
  bool ignoresMouseEvents() const;

  // The web view filling the panel (nullptr removes it). The panel does not own the view;
  // a view destroyed first takes itself out of the panel.
  void setContent(WebView* view);

  // The window manager asked to close the panel (the panel itself stays until close()).
  void setOnCloseRequest(std::function<void()> handler);

  // Destroys the window; the object stays usable but shows nothing.
  void close();

 private:
  // The toolkit side (NotePanelInternals.h) reaches the implementation through this.
  friend class NotePanelAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
