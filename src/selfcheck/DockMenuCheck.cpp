#include "DockMenuCheck.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "AppDelegate.h"
#include "AppPreferences.h"
#include "Application.h"
#include "ControlsMenu.h"
#include "NotePanel.h"
#include "PanelWindowing.h"
#include "PassList.h"
#include "Pasteboard.h"
#include "PreferencesStore.h"
#include "StatusItem.h"
#include "StoreError.h"

namespace brindlet {
namespace {

using Menu = std::vector<MenuItem>;

Menu freshDockMenu(AppDelegate& app) {
  auto menu = app.menuActions().applicationDockMenu();
  if (!menu) {
    throw StoreError::invalidConfiguration("No Dock menu");
  }
  return *menu;
}

std::size_t index(MenuAction action, const Menu& menu) {
  const auto found = std::find_if(menu.begin(), menu.end(),
                                  [action](const MenuItem& item) { return item.action == action; });
  if (found == menu.end()) {
    throw StoreError::invalidConfiguration("Missing Dock action");
  }
  return static_cast<std::size_t>(found - menu.begin());
}

// Chooses the item as the taskbar does: through the running copy's action of that name.
void performActionForItem(AppDelegate& app, const Menu& menu, std::size_t at) {
  if (!app.application().activateAction(applicationActionName(menu.at(at).action))) {
    throw StoreError::invalidConfiguration("Missing Dock action");
  }
}

// The label rule, worked out here rather than asked of the application.
std::string expectedLabel(const MenuCopy& copy, const std::string& locale,
                          const std::string& english, std::string_view chinese) {
  if (auto entry = copy.lookup(locale, english)) {
    return *entry;
  }
  return locale.starts_with("zh") ? std::string(chinese) : english;
}

bool hasTitle(const Menu& menu, const std::string& title) {
  return std::any_of(menu.begin(), menu.end(),
                     [&title](const MenuItem& item) { return item.title == title; });
}

bool symbolPinned(AppDelegate& app, bool expected) {
  const StatusItem* status = app.tray().statusItem();
  return status != nullptr && status->symbolPinned() == expected;
}

bool settingsReady(AppDelegate& app) {
  const WebView* view = app.settings().view();
  return view != nullptr && app.bridge().isReady(*view);
}

}  // namespace

Task<> checkDockMenu(AppDelegate& app, std::string path) {
  const auto folder = createOutputFolder(path);
  PassList passes;
  Presentation& presentation = app.presentation();
  const std::string savedLocale = presentation.locale();
  PreferencesStore* store = app.stores().preferences();
  if (store == nullptr) {
    throw StoreError::invalidConfiguration("No Dock menu");
  }
  const AppPreferences savedPreferences = store->value();

  for (const std::string& locale : presentation.locales()) {
    presentation.setLocale(locale);
    const Menu menu = freshDockMenu(app);
    passes.check(std::count_if(menu.begin(), menu.end(),
                               [](const MenuItem& item) { return !item.isSeparator(); }) == 4,
                 "Dock exposes four custom actions in " + locale);
    const MenuCopy& copy = presentation.menuCopy();
    const bool found = hasTitle(menu, expectedLabel(copy, locale, "Show notes", "展开便签")) &&
                       hasTitle(menu, expectedLabel(copy, locale, "Settings", "设置") + "…");
    passes.check(found, "Dock labels follow " + locale);
  }
  presentation.setLocale(savedLocale);

  Menu menu = freshDockMenu(app);
  passes.check(std::none_of(menu.begin(), menu.end(),
                            [](const MenuItem& item) { return item.action == MenuAction::quit; }),
               "System Dock Quit is not duplicated");
  passes.check(std::all_of(menu.begin(), menu.end(),
                           [&app](const MenuItem& item) {
                             if (item.isSeparator()) {
                               return true;
                             }
                             const std::string name = applicationActionName(item.action);
                             return !name.empty() && app.application().hasAction(name);
                           }),
               "Dock actions route to the existing app controller");

  performActionForItem(app, menu, index(MenuAction::togglePinned, menu));
  passes.check(app.fan().pinned() && app.fan().expanded() && symbolPinned(app, true),
               "Dock Pin opens and fixes notes using the existing pin action");

  menu = freshDockMenu(app);
  passes.check(menu[index(MenuAction::togglePinned, menu)].checked,
               "A fresh Dock menu reflects pinned state");
  performActionForItem(app, menu, index(MenuAction::togglePinned, menu));
  passes.check(!app.fan().pinned() && !app.fan().expanded() && symbolPinned(app, false),
               "Dock Unpin collapses notes and removes the status marker");

  // The desktop's clipboard, watched from before the first action that could write to it.
  const auto general = makeGeneralPasteboard();
  menu = freshDockMenu(app);
  const bool collectionBefore = store->value().collectImages;
  const long generalCount = general->changeCount();
  performActionForItem(app, menu, index(MenuAction::toggleImageIntake, menu));
  passes.check(store->value().collectImages != collectionBefore,
               "Dock image collection toggles the real preference");

  menu = freshDockMenu(app);
  passes.check(
      menu[index(MenuAction::toggleImageIntake, menu)].checked == store->value().collectImages,
      "Dock image collection checkmark uses live state");
  passes.check(general->changeCount() == generalCount,
               "Dock checks leave the user's general clipboard untouched");

  performActionForItem(app, menu, index(MenuAction::showNotes, menu));
  passes.check(app.fan().expanded() && !app.fan().pinned(),
               "Dock Show notes reveals without changing pinning");

  performActionForItem(app, menu, index(MenuAction::openPreferences, menu));
  for (int tests = 1; !settingsReady(app) && tests < 50; ++tests) {
    co_await sleepFor(0.1);
  }
  const NotePanel* opened = app.settings().panel();
  passes.check(opened != nullptr && opened->isVisible() && app.settings().view() != nullptr,
               "Dock Settings opens the actual native settings window");

  NotePanel* window = app.settings().panel();
  miniaturizePanel(*window);
  co_await sleepFor(0.5);
  menu = freshDockMenu(app);
  performActionForItem(app, menu, index(MenuAction::openPreferences, menu));
  // The window under test is only looked at while it is still the settings window.
  const auto sameWindow = [&app, window] { return app.settings().panel() == window; };
  for (int sleeps = 0;
       sleeps < 30 && sameWindow() && (panelIsMiniaturized(*window) || !window->isVisible());
       ++sleeps) {
    co_await sleepFor(0.1);
  }
  passes.check(sameWindow() && !panelIsMiniaturized(*window) && window->isVisible(),
               "Dock Settings restores the same minimized window");

  store->save(savedPreferences);
  app.settings().closeSettings();

  writeReport(folder / "checks.txt", passes);
  printCountLine("Dock menu checks passed: ", passes.count());
  app.terminate();
}

}  // namespace brindlet
