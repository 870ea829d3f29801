#pragma once

// The controls menu as data: the application menu and the desktop entry's actions are built
// from it, and tests read its texts and check marks.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlet {

enum class MenuAction { none, showNotes, openPreferences, toggleImageIntake, togglePinned, quit };

struct MenuItem {
  std::string title;  // empty for a separator
  MenuAction action = MenuAction::none;
  bool checked = false;
  std::string keyEquivalent;  // e.g. "q" for Control+Q
  bool isSeparator() const { return title.empty(); }
  // The rows that switch something on and off show a check mark, on or off.
  bool hasCheckMark() const {
    return action == MenuAction::toggleImageIntake || action == MenuAction::togglePinned;
  }
  bool operator==(const MenuItem&) const = default;
};

// The localised text for an English and a Chinese text.
using MenuLabel = std::function<std::string(std::string_view english, std::string_view chinese)>;

// Show notes (optional), Settings…, separator, image collection and Pin with their check marks,
// then a separator and Quit (optional).
std::vector<MenuItem> controlsMenu(bool includeShow, bool includeQuit, bool collectImages,
                                   bool pinned, const MenuLabel& label);

// The name under which the running copy offers an action to later launches and the desktop
// entry ("show-notes", "settings", "collect-images", "pin-notes", "quit"); empty for none.
std::string applicationActionName(MenuAction action);

}  // namespace brindlet
