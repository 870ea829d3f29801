#include "MenuActions.h"

#include "AppPreferences.h"
#include "Application.h"
#include "Bridge.h"
#include "PreferencesEditing.h"
#include "PreferencesStore.h"
#include "Stores.h"

namespace brindlet {
namespace {

void call(const std::function<void()>& operation) {
  if (operation) {
    operation();
  }
}

}  // namespace

MenuActions::MenuActions(PreferencesEditing& editing, Bridge& bridge, const Stores& stores)
    : editing_(editing), bridge_(bridge), stores_(stores) {}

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
  if (neighbours_.pinned && neighbours_.pinned()) {
    call(neighbours_.collapse);
  } else {
    call(neighbours_.pinNotes);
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
  call(neighbours_.closeTray);
  if (neighbours_.openSettings) {
    neighbours_.openSettings("preferences");
  }
}

void MenuActions::showNotes() {
  call(neighbours_.showNotes);
}

std::vector<MenuItem> MenuActions::applicationMenu() const {
  const bool pinned = neighbours_.pinned && neighbours_.pinned();
  return controlsMenu(false, true, collectImages(), pinned, neighbours_.label);
}

std::optional<std::vector<MenuItem>> MenuActions::applicationDockMenu() const {
  if (stores_.preferences() == nullptr) {
    return std::nullopt;
  }
  const bool pinned = neighbours_.pinned && neighbours_.pinned();
  return controlsMenu(true, false, collectImages(), pinned, neighbours_.label);
}

void MenuActions::applicationShouldHandleReopen() {
  if (neighbours_.settingsOpen && neighbours_.settingsOpen()) {
    call(neighbours_.presentSettings);
  } else {
    call(neighbours_.showNotes);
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
