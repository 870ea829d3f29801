#pragma once

// The status item, its popup page and the menus.

#include <memory>

#include "EventMonitor.h"
#include "Geometry.h"

namespace brindlet {

class Bridge;
class NotePanel;
class WebView;

class Tray {
 public:
  explicit Tray(Bridge& bridge);
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;
  ~Tray();

  bool isOpen() const { return panel_ != nullptr; }
  WebView* view() const { return view_.get(); }
  void closeTray();
  void updateStatusIndicator();
  void setupMenu();
  // The popup learns where the pointer is over it (null when outside). Not throttled: the
  // popup is small and short-lived.
  void updateTrayPointer(Point point);
  // A mouse-down in another of our windows closes the popup.
  void windowMouseEvent(const LocalEvent& event);
  void close();

 private:
  Bridge& bridge_;
  std::unique_ptr<NotePanel> panel_;
  std::unique_ptr<WebView> view_;
};

}  // namespace brindlet
