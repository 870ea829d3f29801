/*
 * Lists the Edit menu's rows in display order and names each command's action; titles are fetched
 * from label at each call, so none is kept from an earlier language.
 */
#include "EditMenu.h"

namespace brindlet {

std::string editMenuTitle(const MenuLabel& label) {
  return label("Edit", "编辑");
}

std::vector<EditMenuItem> editMenu(const MenuLabel& label) {
  return {
      {label("Undo", "撤销"), EditCommand::undo, "z"},
      {label("Cut", "剪切"), EditCommand::cut, "x"},
      {label("Copy", "复制"), EditCommand::copy, "c"},
      {label("Paste", "粘贴"), EditCommand::paste, "v"},
      {label("Select All", "全选"), EditCommand::selectAll, "a"},
  };
}

std::string editActionName(EditCommand command) {
  // Only a value outside the enumeration gets past the switch, and it yields an empty name.
  switch (command) {
    case EditCommand::undo:
      return "undo";
    case EditCommand::cut:
      return "cut";
    case EditCommand::copy:
      return "copy";
    case EditCommand::paste:
      return "paste";
    case EditCommand::selectAll:
      return "select-all";
  }
  return {};
}

}  // namespace brindlet
