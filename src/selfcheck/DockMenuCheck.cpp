/*
 * Compares the application's menu with the installed desktop entry in every locale, then launches
 * the entry's actions one after another and waits for each effect in the application's state. The
 * steps build on each other: pinning comes before unpinning, which leaves the notes collapsed for
 * the show-notes step, and the settings window opened once is minimized and opened again. The
 * first failed check throws, so the report, the count line and the normal quit are reached only
 * when every check passed.
 */
#include "DockMenuCheck.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "AppPaths.h"
#include "AppPreferences.h"
#include "Application.h"
#include "ChildProgram.h"
#include "ControlsMenu.h"
#include "DesktopEntry.h"
#include "NotePanel.h"
#include "PanelWindowing.h"
#include "PassList.h"
#include "Pasteboard.h"
#include "PreferencesStore.h"
#include "Presentation.h"
#include "Reactions.h"
#include "ShellDoor.h"
#include "StatusItem.h"
#include "StoreError.h"

namespace brindlet {
namespace {

using Menu = std::vector<MenuItem>;

// Returns a copy of the menu as it stands now. Titles and checkmarks in a copy do not follow later
// changes, so the check fetches a new one after an action before it reads them.
Menu freshDockMenu(ShellDoor& app) {
  auto menu = app.applicationDockMenu();
  if (!menu) {
    throw StoreError::invalidConfiguration("No Dock menu");
  }
  return *menu;
}

// Position of the first item with the action, valid only for the menu it was searched in. A
// missing action throws instead of returning the end position, so callers can subscript with the
// result directly.
std::size_t index(MenuAction action, const Menu& menu) {
  const auto found = std::find_if(menu.begin(), menu.end(),
                                  [action](const MenuItem& item) { return item.action == action; });
  if (found == menu.end()) {
    throw StoreError::invalidConfiguration("Missing Dock action");
  }
  return static_cast<std::size_t>(found - menu.begin());
}

// How long a launch of the program may take to hand its action over and end.
constexpr double kLaunchBound = 10;

// The locale a desktop reads the entry's names in for a user of each supported locale.
std::string entryLocale(const std::string& locale) {
  // Maps script-based locale names to the territory-based ones used in desktop entries, so
  // "zh-Hans" is looked up as "zh_CN". English gives an empty string, which selects the entry's
  // name without a locale; other locales pass through unchanged.
  if (locale == "zh-Hans") {
    return "zh_CN";
  }
  if (locale == "zh-Hant") {
    return "zh_TW";
  }
  return locale == "en" ? std::string() : locale;
}

// The taskbar menu a person sees is the installed desktop entry's actions.
struct InstalledEntry {
  // Empty when no entry could be loaded. The methods then report no actions, no matching command
  // and no matching names, so the checks fail instead of reading a missing entry.
  std::optional<DesktopEntry> entry;

  std::vector<std::string> actions() const {
    return entry ? entry->actions() : std::vector<std::string>{};
  }

  // The words the entry runs for the item's action: "brindlet --action <name>".
  bool launches(const MenuItem& item) const {
    const std::string name = applicationActionName(item.action);
    const auto command = entry ? entry->actionCommand(name) : std::nullopt;
    // The whole word list has to match, in order: a further argument or another program name
    // counts as not launching the item.
    return command && *command == std::vector<std::string>{"brindlet", "--action", name};
  }

  // Separators have no counterpart in the entry and are passed over. Every other title must equal
  // the entry's name for that action exactly, including a trailing ellipsis.
  bool namesFollow(const Menu& menu, const std::string& locale) const {
    return entry && std::all_of(menu.begin(), menu.end(), [&](const MenuItem& item) {
             return item.isSeparator() || entry->actionName(applicationActionName(item.action),
                                                            entryLocale(locale)) == item.title;
           });
  }
};

// Keeps the menu's order, so comparing the result with the entry's actions also checks that both
// list them in the same sequence.
std::vector<std::string> actionNames(const Menu& menu) {
  std::vector<std::string> names;
  for (const MenuItem& item : menu) {
    if (!item.isSeparator()) {
      names.push_back(applicationActionName(item.action));
    }
  }
  return names;
}

// Chooses the item as the taskbar does: the entry's command for it, run with this very binary,
// hands the action to the running copy and ends. Its effect comes with the copy's next turns.
Task<> performActionForItem(const InstalledEntry& installed, const Menu& menu, std::size_t at) {
  // A reference into the caller's menu, used after no suspension but the launch below; the caller
  // awaits this task, which keeps its menu and entry alive until the end.
  const MenuItem& item = menu.at(at);
  if (!installed.launches(item)) {
    throw StoreError::invalidConfiguration("Missing Dock action");
  }
  std::vector<std::string> launch{executablePath().string(), "--action",
                                  applicationActionName(item.action)};
  const auto status = co_await runProgram(std::move(launch), kLaunchBound);
  // Status 0 only says that the launched program handed over and ended well. Whether the action
  // took effect is for the caller to wait for and check.
  if (status != 0) {
    throw StoreError::invalidConfiguration("Dock action did not reach the running copy");
  }
}

// The label rule, worked out here rather than asked of the application.
std::string expectedLabel(const MenuCopy& copy, const std::string& locale,
                          const std::string& english, std::string_view chinese) {
  // An entry in the menu copy wins. Without one, each locale starting with "zh" expects the same
  // Chinese text, so "zh-Hant" falls back to the text "zh-Hans" uses, and any other locale expects
  // the English.
  if (auto entry = copy.lookup(locale, english)) {
    return *entry;
  }
  return locale.starts_with("zh") ? std::string(chinese) : english;
}

bool hasTitle(const Menu& menu, const std::string& title) {
  return std::any_of(menu.begin(), menu.end(),
                     [&title](const MenuItem& item) { return item.title == title; });
}

// A missing status item gives false for either expectation, so it cannot pass as an unmarked one.
bool symbolPinned(ShellDoor& app, bool expected) {
  const StatusItem* status = app.views().statusItem();
  return status != nullptr && status->symbolPinned() == expected;
}

// The view must exist and be reported ready; a settings panel alone is not enough.
bool settingsReady(ShellDoor& app) {
  const WebView* view = app.views().settingsView();
  return view != nullptr && app.views().isReady(*view);
}

}  // namespace

Task<> checkDockMenu(ShellDoor& app, std::string path) {
  const auto folder = createOutputFolder(path);
  PassList passes;
  Presentation& presentation = app.presentation();
  // Copies of the locale and preferences, taken before the loop and the image toggle change the
  // live ones, to put back later.
  const std::string savedLocale = app.state().locale();
  PreferencesStore& store = app.stores().preferences();
  const AppPreferences savedPreferences = store.value();
  const InstalledEntry installed{DesktopEntry::load(installedDesktopEntryPath())};
  // The entry's commands are later launches of this program: they must find this copy, not
  // another one that a person runs on the same desktop.
  const auto routing = app.application().routeLaunchesHere();

  for (const std::string& locale : presentation.locales()) {
    presentation.setLocale(locale);
    const Menu menu = freshDockMenu(app);
    // The menu is built after the locale switch. Separators are left out of the count, and the
    // entry must offer the same actions in the same order.
    passes.check(std::count_if(menu.begin(), menu.end(),
                               [](const MenuItem& item) { return !item.isSeparator(); }) == 4 &&
                     installed.actions() == actionNames(menu),
                 "Dock exposes four custom actions in " + locale);
    const MenuCopy& copy = presentation.menuCopy();
    // The ellipsis is added after the lookup because the copy is keyed by "Settings" alone; the
    // menu title is expected to carry it in every locale.
    const bool found = hasTitle(menu, expectedLabel(copy, locale, "Show notes", "展开便签")) &&
                       hasTitle(menu, expectedLabel(copy, locale, "Settings", "设置") + "…");
    passes.check(found && installed.namesFollow(menu, locale), "Dock labels follow " + locale);
  }
  presentation.setLocale(savedLocale);

  // Fetched again because the menus in the loop were built under other locales.
  Menu menu = freshDockMenu(app);
  const auto entryActions = installed.actions();
  passes.check(std::none_of(menu.begin(), menu.end(),
                            [](const MenuItem& item) { return item.action == MenuAction::quit; }) &&
                   std::find(entryActions.begin(), entryActions.end(),
                             applicationActionName(MenuAction::quit)) == entryActions.end(),
               "System Dock Quit is not duplicated");
  // Joins both ends of the route without running anything: the entry's command must name the
  // action, and the application must have an action of that name.
  passes.check(routing != nullptr && std::all_of(menu.begin(), menu.end(),
                                                 [&app, &installed](const MenuItem& item) {
                                                   return item.isSeparator() ||
                                                          (installed.launches(item) &&
                                                           app.application().hasAction(
                                                               applicationActionName(item.action)));
                                                 }),
               "Dock actions route to the existing app controller");

  // The same condition ends the wait and decides the check. The wait's own result is dropped, so a
  // wait that ran out still fails at the check, with the right message.
  const auto pinnedAndMarked = [&app] {
    return app.state().pinned() && app.state().expanded() && symbolPinned(app, true);
  };
  co_await performActionForItem(installed, menu, index(MenuAction::togglePinned, menu));
  co_await awaitReaction(0, pinnedAndMarked);
  passes.check(pinnedAndMarked(), "Dock Pin opens and fixes notes using the existing pin action");

  menu = freshDockMenu(app);
  passes.check(menu[index(MenuAction::togglePinned, menu)].checked,
               "A fresh Dock menu reflects pinned state");
  // Not the plain opposite of the condition above: pinned, expanded and the marker must all have
  // been cleared, so one that lags behind keeps the wait going.
  const auto unpinnedAndUnmarked = [&app] {
    return !app.state().pinned() && !app.state().expanded() && symbolPinned(app, false);
  };
  co_await performActionForItem(installed, menu, index(MenuAction::togglePinned, menu));
  co_await awaitReaction(0, unpinnedAndUnmarked);
  passes.check(unpinnedAndUnmarked(), "Dock Unpin collapses notes and removes the status marker");

  // The desktop's clipboard, watched from before the first action that could write to it.
  const auto general = makeGeneralPasteboard();
  menu = freshDockMenu(app);
  // Remembered so that the toggle can be judged from either starting value: true must become false
  // and false must become true.
  const bool collectionBefore = store.value().collectImages;
  // Read just before the action; any write to the clipboard from here to the comparison below
  // would change the count.
  const long generalCount = general->changeCount();
  const auto collectionSwitched = [&store, collectionBefore] {
    return store.value().collectImages != collectionBefore;
  };
  co_await performActionForItem(installed, menu, index(MenuAction::toggleImageIntake, menu));
  co_await awaitReaction(0, collectionSwitched);
  passes.check(collectionSwitched(), "Dock image collection toggles the real preference");

  menu = freshDockMenu(app);
  passes.check(
      menu[index(MenuAction::toggleImageIntake, menu)].checked == store.value().collectImages,
      "Dock image collection checkmark uses live state");
  passes.check(general->changeCount() == generalCount,
               "Dock checks leave the user's general clipboard untouched");

  // The unpin step left the notes collapsed, so being expanded here has to come from this action,
  // and pinning must have stayed off.
  const auto shown = [&app] { return app.state().expanded() && !app.state().pinned(); };
  co_await performActionForItem(installed, menu, index(MenuAction::showNotes, menu));
  co_await awaitReaction(0, shown);
  passes.check(shown(), "Dock Show notes reveals without changing pinning");

  co_await performActionForItem(installed, menu, index(MenuAction::openPreferences, menu));
  const auto ready = [&app] { return settingsReady(app); };
  co_await awaitReaction(0, ready);
  // No suspension lies between this lookup and the one below, and the check in between throws on
  // null, so the window can be used without another test.
  const NotePanel* opened = app.views().settingsPanel();
  passes.check(opened != nullptr && opened->isVisible() && app.views().settingsView() != nullptr,
               "Dock Settings opens the actual native settings window");

  NotePanel* window = app.views().settingsPanel();
  // The window under test is only looked at while it is still the settings window.
  const auto sameWindow = [&app, window] { return app.views().settingsPanel() == window; };
  miniaturizePanel(*window);
  // Restoring a window the window manager has not minimized yet would prove nothing.
  const auto minimized = [&] { return sameWindow() && panelIsMiniaturized(*window); };
  const bool wasMinimized = co_await awaitReaction(0.5, minimized);
  menu = freshDockMenu(app);
  co_await performActionForItem(installed, menu, index(MenuAction::openPreferences, menu));
  const auto restored = [&] {
    return sameWindow() && !panelIsMiniaturized(*window) && window->isVisible();
  };
  co_await awaitReaction(0, restored);
  // Both parts are needed: a window that never got minimized would meet the restored condition
  // without the action doing anything.
  passes.check(wasMinimized && restored(), "Dock Settings restores the same minimized window");

  // Undoes the image collection toggle, which changed the stored preference.
  store.save(savedPreferences);
  app.settingsControl().closeSettings();

  writeReport(folder / "checks.txt", passes);
  printCountLine("Dock menu checks passed: ", passes.count());
  app.terminate();
}

}  // namespace brindlet
