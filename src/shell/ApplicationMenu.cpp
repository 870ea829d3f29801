/*
 * Builds the application and Edit menus and registers the actions behind the Edit items.
 * registerActions() and rebuild() both walk editMenu() and name actions through editActionName(),
 * so an item finds its action whatever language its title is in.
 */
#include "ApplicationMenu.h"

#include "Application.h"
#include "EditMenu.h"
#include "EditingCommands.h"
#include "MenuChoices.h"
#include "Presentation.h"

namespace brindlet {
namespace {

EditingCommand editingCommand(EditCommand command) {
  switch (command) {
    case EditCommand::undo:
      return EditingCommand::undo;
    case EditCommand::cut:
      return EditingCommand::cut;
    case EditCommand::copy:
      return EditingCommand::copy;
    case EditCommand::paste:
      return EditingCommand::paste;
    case EditCommand::selectAll:
      return EditingCommand::selectAll;
  }
  return EditingCommand::undo;
}

// Satisfies editMenu()'s need for a labeller during registration, which reads only each item's
// command and ignores the titles.
std::string englishOnly(std::string_view english, std::string_view) {
  return std::string(english);
}

}  // namespace

void ApplicationMenu::registerActions(Application& application) {
  for (const auto& item : editMenu(englishOnly)) {
    // Copied out and captured by value, since the action runs long after this loop's item is gone.
    const EditingCommand command = editingCommand(item.command);
    application.addAction(editActionName(item.command),
                          [command] { performEditingCommand(command); });
  }
}

void ApplicationMenu::rebuild() {
  // Fetched on each call, so a rebuild after a language change gives the titles in the new
  // language.
  const MenuLabel label = presentation_.menuLabel();
  MainMenuEntry application{"Kestrap", {}, {}, {}};
  for (const auto& item : choices_.applicationMenu()) {
    application.submenu.push_back(
        MainMenuEntry{item.title, applicationActionName(item.action), item.keyEquivalent, {}});
  }
  MainMenuEntry edit{editMenuTitle(label), {}, {}, {}};
  for (const auto& item : editMenu(label)) {
    edit.submenu.push_back(
        MainMenuEntry{item.title, editActionName(item.command), item.keyEquivalent, {}});
  }
  menu_.install({application, edit});
}

}  // namespace brindlet
