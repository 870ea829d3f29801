#pragma once

// The status item's menu on the session bus, as DBusMenu (com.canonical.dbusmenu), through the
// desktop's DBusMenu library: StatusNotifierItem hosts open a menu on a right click only from
// the object their item names in its Menu property.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StatusMenu.h"

namespace brindlet {

class StatusMenuExport {
 public:
  // The object path the menu is exported at, on the session bus connection the item uses.
  static constexpr const char* kPath = "/MenuBar";

  // `chosen` receives the chosen row's action on a later turn of the main loop, never inside
  // the bus call (the action may end the application).
  explicit StatusMenuExport(std::function<void(const std::string& action)> chosen);
  StatusMenuExport(const StatusMenuExport&) = delete;
  StatusMenuExport& operator=(const StatusMenuExport&) = delete;
  ~StatusMenuExport();

  // Replaces the rows. Hosts hear only what changed: a text or a check mark as a property
  // update, other changes as a new layout.
  void setItems(const std::vector<StatusMenuItem>& items);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
