#include "MenuActions.h"

#include "AppPreferences.h"
#include "Application.h"
#include "Bridge.h"
#include "FanControl.h"
#include "PreferencesEditing.h"
#include "PreferencesStore.h"
#include "ShellState.h"
#include "Stores.h"
#include "WindowsControl.h"

namespace brindlet {
namespace {

void call(const std::function<void()>& operation) {
  if (operation) {
    operation();
  }
}

}  // namespace

MenuActions::MenuActions(PreferencesEditing& editing, Bridge& bridge, const Stores& stores,
                         const ShellState& state)
    : editing_(editing), bridge_(bridge), stores_(stores), state_(state) {}

bool MenuActions::collectImages() const {
  return stores_.preferences() != nullptr && stores_.preferences()->value().collectImages;
}

void MenuActions::perform(MenuAction action) {
  switch (action) {
    case MenuAction::showNotes:
      showNotes();
      return;
    case MenuAction::openPreferences:
      openPreferences();
      return;
    case MenuAction::toggleImageIntake:
      toggleImageIntake();
      return;
    case MenuAction::togglePinned:
      togglePinned();
      return;
    case MenuAction::quit:
      call(neighbours_.quit);
      return;
    case MenuAction::none:
      return;
  }
}

void MenuActions::togglePinned() {
  if (state_.pinned()) {
    neighbours_.fan->collapse();
  } else {
    neighbours_.fan->pinNotes();
  }
}

void MenuActions::toggleImageIntake() {
  const PreferencesStore* store = stores_.preferences();
  if (store == nullptr) {
    return;
  }
  AppPreferences value = store->value();
  value.collectImages = !value.collectImages;
  try {
    editing_.savePreferences(value, std::optional<ShortcutTarget>());
  } catch (const std::exception& error) {
    bridge_.error(error);
  }
}

void MenuActions::openPreferences() {
  neighbours_.windows->closeTray();
  neighbours_.windows->openSettings("preferences");
}

void MenuActions::showNotes() {
  neighbours_.fan->reveal(true, false);
}

std::vector<MenuItem> MenuActions::applicationMenu() const {
  return controlsMenu(false, true, collectImages(), state_.pinned(), neighbours_.label);
}

std::optional<std::vector<MenuItem>> MenuActions::applicationDockMenu() const {
  if (stores_.preferences() == nullptr) {
    return std::nullopt;
  }
  return controlsMenu(true, false, collectImages(), state_.pinned(), neighbours_.label);
}

std::vector<MenuItem> MenuActions::statusItemMenu() const {
  return controlsMenu(true, true, collectImages(), state_.pinned(), neighbours_.label);
}

void MenuActions::applicationShouldHandleReopen() {
  if (neighbours_.windows->settingsOpen()) {
    neighbours_.windows->presentSettings();
  } else {
    showNotes();
  }
}

void MenuActions::registerActions(Application& application) {
  for (MenuAction action :
       {MenuAction::showNotes, MenuAction::openPreferences, MenuAction::toggleImageIntake,
        MenuAction::togglePinned, MenuAction::quit}) {
    application.addAction(applicationActionName(action), [this, action] { perform(action); });
  }
}

}  // namespace brindlet
