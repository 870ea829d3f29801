/*
 * Builds the controls menu as plain rows and maps each action to a fixed name that does not depend
 * on the language. Check marks are copies of the settings passed in, so the list has to be built
 * again after one changes.
 */
#include "ControlsMenu.h"

namespace brindlet {
namespace {

MenuItem item(std::string title, MenuAction action, bool checked = false, std::string key = {}) {
  return MenuItem{std::move(title), action, checked, std::move(key)};
}

}  // namespace

std::vector<MenuItem> controlsMenu(bool includeShow, bool includeQuit, bool collectImages,
                                   bool pinned, const MenuLabel& label) {
  std::vector<MenuItem> items;
  if (includeShow) {
    items.push_back(item(label("Show notes", "展开便签"), MenuAction::showNotes));
  }
  // The ellipsis is not part of the looked-up text.
  items.push_back(item(label("Settings", "设置") + "…", MenuAction::openPreferences));
  // A default MenuItem has an empty title, which is all isSeparator tests.
  items.push_back(MenuItem{});
  items.push_back(item(label("Automatically collect clipboard images", "自动收取剪贴板图片"),
                       MenuAction::toggleImageIntake, collectImages));
  items.push_back(item(label("Pin notes", "固定便签"), MenuAction::togglePinned, pinned));
  if (includeQuit) {
    items.push_back(MenuItem{});
    items.push_back(item(label("Quit Brindlet", "退出Orvenna"), MenuAction::quit, false, "q"));
  }
  return items;
}

std::string applicationActionName(MenuAction action) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new action without a name.
  switch (action) {
    case MenuAction::showNotes:
      return "show-notes";
    case MenuAction::openPreferences:
      return "settings";
    case MenuAction::toggleImageIntake:
      return "collect-images";
    case MenuAction::togglePinned:
      return "pin-notes";
    case MenuAction::quit:
      return "quit";
    case MenuAction::none:
      break;
  }
  return {};
}

}  // namespace brindlet
