#pragma once

// What decides the status symbol's ink: the foreground colour the system tray publishes
// (_NET_SYSTEM_TRAY_COLORS on the tray's manager window), else (see TrayBackground.h) what the
// tray paints behind the icon, else the GTK theme's dark preference.

#include <functional>
#include <memory>
#include <optional>

#include "StatusSymbol.h"

namespace brindlet {

// Nothing without a tray, or when it publishes no colours.
std::optional<Ink> trayForeground();
// The ink a template symbol takes now, from the tray's colours or the theme alone (the status
// item also looks at what the tray paints behind it when the tray publishes no colours).
Ink currentTemplateInk();

// Calls back when the tray's colours or the theme change; stops when destroyed.
class TrayAppearanceWatch {
 public:
  explicit TrayAppearanceWatch(std::function<void()> changed);
  TrayAppearanceWatch(const TrayAppearanceWatch&) = delete;
  TrayAppearanceWatch& operator=(const TrayAppearanceWatch&) = delete;
  ~TrayAppearanceWatch();

  // A tray appeared or was replaced: follow the one that owns the tray selection now.
  void followTray();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The status-icon check's dark menu bar: asks the tray for a dark or light appearance through
// the _BRINDLET_TRAY_DARK property of its manager window, which our test tray host answers by
// changing its cells and its published colours; other trays ignore it. False without a tray.
bool requestTrayAppearance(bool dark);

}  // namespace brindlet
