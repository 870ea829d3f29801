#pragma once

// The rows of the status item's menu, as panels that open a menu on the item show them.

#include <optional>
#include <string>

namespace brindlet {

struct StatusMenuItem {
  std::string title;  // empty for a separator
  // Handed back when the row is chosen.
  std::string action;
  // A row with a check mark, on or off; none for a plain row.
  std::optional<bool> checked;
  bool isSeparator() const { return title.empty(); }
  bool operator==(const StatusMenuItem&) const = default;
};

}  // namespace brindlet
