/*
 * Carries out what a menu row or a registered action asks, and builds the rows the menus show.
 * Rows and later launches both come in through perform, which picks one method by the action, and
 * that method passes the work to the fan, the tray, the settings window, the preferences or the
 * application's steps. The menus are built anew at each call from the preferences and the shell
 * state of that moment, so a menu already built does not follow a later change.
 */
#include "MenuActions.h"

#include "AppPreferences.h"
#include "Application.h"
#include "ApplicationSteps.h"
#include "Bridge.h"
#include "FanControl.h"
#include "PreferencesEditing.h"
#include "PreferencesStore.h"
#include "Presentation.h"
#include "SettingsWindowControl.h"
#include "ShellState.h"
#include "TrayControl.h"

namespace brindlet {

MenuActions::MenuActions(PreferencesEditing& editing, Bridge& bridge,
                         const PreferencesStore& preferences, const ShellState& state,
                         const Presentation& presentation, FanControl& fan, TrayControl& tray,
                         SettingsWindowControl& settings, ApplicationSteps& steps)
    : editing_(editing),
      bridge_(bridge),
      preferences_(preferences),
      state_(state),
      presentation_(presentation),
      fan_(fan),
      tray_(tray),
      settings_(settings),
      steps_(steps) {}

bool MenuActions::collectImages() const {
  return preferences_.value().collectImages;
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
      steps_.terminate();
      return;
    case MenuAction::none:
      return;
  }
}

void MenuActions::togglePinned() {
  // Decided by the state when the action runs, not when the menu was built.
  if (state_.pinned()) {
    fan_.collapse();
  } else {
    fan_.pinNotes();
  }
}

void MenuActions::toggleImageIntake() {
  // The whole set is saved, so the change is made on a copy and the other preferences keep their
  // values.
  AppPreferences value = preferences_.value();
  value.collectImages = !value.collectImages;
  try {
    editing_.savePreferences(value, std::optional<ShortcutTarget>());
  } catch (const std::exception& error) {
    // A failed save is reported here and does not reach the menu or action that called.
    bridge_.error(error);
  }
}

void MenuActions::openPreferences() {
  tray_.closeTray();
  settings_.openSettings("preferences");
}

void MenuActions::showNotes() {
  fan_.reveal(true, false);
}

std::vector<MenuItem> MenuActions::applicationMenu() const {
  // The first flag adds Show, the second Quit.
  return controlsMenu(false, true, collectImages(), state_.pinned(), presentation_.menuLabel());
}

std::vector<MenuItem> MenuActions::applicationDockMenu() const {
  return controlsMenu(true, false, collectImages(), state_.pinned(), presentation_.menuLabel());
}

std::vector<MenuItem> MenuActions::statusItemMenu() const {
  return controlsMenu(true, true, collectImages(), state_.pinned(), presentation_.menuLabel());
}

void MenuActions::applicationShouldHandleReopen() {
  if (settings_.settingsOpen()) {
    settings_.presentSettings();
  } else {
    showNotes();
  }
}

void MenuActions::registerActions(Application& application) {
  for (MenuAction action :
       {MenuAction::showNotes, MenuAction::openPreferences, MenuAction::toggleImageIntake,
        MenuAction::togglePinned, MenuAction::quit}) {
    // The action is captured by value because the loop variable is gone when the callback runs;
    // this object must outlive the registered callbacks.
    application.addAction(applicationActionName(action), [this, action] { perform(action); });
  }
}

}  // namespace brindlet
