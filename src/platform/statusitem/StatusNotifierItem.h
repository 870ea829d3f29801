#pragma once

// The status item as a StatusNotifierItem on the session bus, for panels that show those instead
// of XEmbed icons (KDE Plasma, GNOME with its AppIndicator extension and others). It registers
// with the StatusNotifierWatcher whenever one is on the bus, also one that appears or restarts
// later, and says when a watcher has it and when it lost it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StatusMenu.h"

namespace brindlet {

class StatusNotifierItem {
 public:
  struct Callbacks {
    // Activate, SecondaryActivate (a middle click) or ContextMenu (a right click on a host that
    // shows no menus) from the host: a point of the root window, in pixels from its top-left
    // corner.
    std::function<void(int x, int y)> onActivate;
    // A row of the item's menu was chosen: its action.
    std::function<void(const std::string& action)> onMenuChosen;
    // isRegistered() or isUndecided() changed.
    std::function<void()> onRegistrationChanged;
  };

  explicit StatusNotifierItem(Callbacks callbacks);
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;
  ~StatusNotifierItem();

  // Title and tool tip.
  void setTitle(const std::string& title);
  // Active while the item should show, Passive otherwise.
  void setShown(bool shown);
  // The symbol's state: a new icon name and new pixmaps (and NewIcon) when it changed. The
  // pixmaps' inks follow the desktop's colour scheme by themselves (the host paints its panel in
  // its own process, where we cannot read it).
  void setSymbol(bool pinned, double alpha);
  // The rows of the menu the item publishes (Menu, through DBusMenu).
  void setMenu(std::vector<StatusMenuItem> items);

  // Whether a watcher has the item.
  bool isRegistered() const;
  // Whether it still waits to learn if a watcher takes it: before the first answer from the bus,
  // and while a registration is on its way.
  bool isUndecided() const;
  // The icon name for the current state, as published.
  std::string iconName() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The symbolic icon name for a state (installed under the icon theme path).
std::string statusNotifierIconName(bool pinned, bool dimmed);

}  // namespace brindlet
