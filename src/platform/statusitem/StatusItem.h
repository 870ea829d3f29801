#pragma once

// The application's icon in the system tray (XEmbed): the drawn symbol, its alpha, tool tip and
// accessible name, the clicks, and where the icon is on the screen. Embeds whenever a tray is
// there, also one that appears later. While a StatusNotifierWatcher is on the session bus the
// same item is a StatusNotifierItem instead (never both at once), which also publishes a menu.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EventMonitor.h"
#include "Geometry.h"
#include "StatusMenu.h"
#include "StatusSymbol.h"

namespace brindlet {

class StatusItem {
 public:
  StatusItem();
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;
  ~StatusItem();

  void setVisible(bool visible);
  void setToolTip(const std::string& text);
  void setAccessibleName(const std::string& name);
  // What assistive technologies read as the icon's value (its accessible description: the tray
  // icon has no value of its own).
  void setAccessibleValue(const std::string& value);
  // Redraws the symbol at the tray's icon size when the pinned state, the alpha or the size
  // changed. Its ink follows the tray by itself: the colours it publishes, else what it paints
  // behind the icon.
  void setSymbol(bool pinned, double alpha);
  // Left and right clicks, on the button's release (and the keyboard's activation); as a
  // StatusNotifierItem, the host's activations (left and middle clicks, and right clicks where
  // the host shows no menu).
  void setOnClick(std::function<void()> handler);
  // The menu a StatusNotifierItem host opens on a right click; kept current by calling again
  // (only what changed reaches the host). `chosen` receives a chosen row's action.
  void setMenu(std::vector<StatusMenuItem> items);
  void setOnMenuChoice(std::function<void(const std::string& action)> chosen);

  bool isVisible() const;
  // Whether a symbol has been drawn.
  bool hasImage() const;
  // Whether a tray shows it: embedded, or registered with a watcher.
  bool isEmbedded() const;
  // The icon's rectangle in the global space, once embedded. As a StatusNotifierItem: a square
  // around the point of the host's last activation.
  std::optional<Rect> frame() const;
  // The icon's window, for events; null while it has none.
  WindowIdentity window() const;
  std::optional<bool> symbolPinned() const;
  // The ink the symbol is drawn in.
  Ink ink() const;
  // What the tray paints behind the icon, as last read back; nothing before that, or while the
  // tray icon is not shown.
  std::optional<Ink> background() const;
  double alpha() const;

 private:
  friend class StatusItemAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
