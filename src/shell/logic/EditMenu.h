#pragma once

// The Edit menu as data: its items act on the focused web view through the web engine's own
// editing commands.

#include <string>
#include <vector>

#include "ControlsMenu.h"

namespace brindlet {

enum class EditCommand { undo, cut, copy, paste, selectAll };

struct EditMenuItem {
  std::string title;
  EditCommand command = EditCommand::undo;
  std::string keyEquivalent;  // with Control
  bool operator==(const EditMenuItem&) const = default;
};

// "Edit", localised.
std::string editMenuTitle(const MenuLabel& label);
// Undo, Cut, Copy, Paste and Select All with their keys (z, x, c, v, a).
std::vector<EditMenuItem> editMenu(const MenuLabel& label);

// The application action of a command ("undo", "cut", "copy", "paste", "select-all").
std::string editActionName(EditCommand command);

}  // namespace brindlet
