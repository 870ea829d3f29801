/*
 * Checks the settings window by acting on it through page scripts and application calls, then
 * comparing native state, page content and stored preferences. The usual step acts, waits for a
 * condition, then tests it again through run.check, so the check and not the wait decides the
 * outcome. The order matters: the window opened first is remembered by address, and the minimise
 * and dismissal steps compare against it to show that it was not replaced. Occupied shortcuts come
 * before recording and put the earlier preferences back, whereas recording leaves its new
 * shortcuts in the store.
 */
#include "SmokeSettings.h"

#include <array>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "AppPreferences.h"
#include "HotKeys.h"
#include "KeyboardProbe.h"
#include "NotePanel.h"
#include "PanelCornerClip.h"
#include "PanelWindowing.h"
#include "PreferencesStore.h"
#include "Reactions.h"
#include "ScenarioPointer.h"
#include "ShellDoor.h"
#include "SmokeRun.h"
#include "Snapshots.h"
#include "WindowFocus.h"
#include "WindowStacking.h"

namespace brindlet {
namespace {

using Json = nlohmann::json;

// The six options are counted over every select on the page, and the switches and swatches over
// the whole document, so adding a control of one of these kinds changes the count and fails the
// check.
const char* const kCompactPageScript =
    "document.querySelectorAll('[role=switch]').length===4 && "
    "document.querySelectorAll('[data-swatch]').length===3 && "
    "document.querySelectorAll('select option').length===6 && "
    "!!document.querySelector('[data-update-row]')";
const char* const kMinimizeScript = "document.querySelectorAll('header button')[1].click()";
const char* const kOccupiedScript =
    "document.querySelectorAll('.native-shortcut-warning').length===2 && "
    "!document.querySelector('.native-shortcut[aria-pressed=true]')";
const char* const kRecordTextScript =
    "document.querySelector('[data-shortcut-row=text] button').click()";
const char* const kRecordOpenScript =
    "document.querySelector('[data-shortcut-row=open] button').click()";
// The keydown is followed by its keyup because the combination is expected in the store after key
// release. The events are dispatched on the window object, not on the recording row.
const char* const kTypeTextScript =
    "dispatchEvent(new KeyboardEvent('keydown',{code:'KeyY',key:'Y',ctrlKey:true,altKey:true,"
    "shiftKey:true,bubbles:true}));dispatchEvent(new KeyboardEvent('keyup',{code:'KeyY',key:'Y',"
    "ctrlKey:true,altKey:true,shiftKey:true,bubbles:true}))";
const char* const kTypeOpenScript =
    "dispatchEvent(new KeyboardEvent('keydown',{code:'KeyO',key:'O',ctrlKey:true,altKey:true,"
    "shiftKey:true,bubbles:true}));dispatchEvent(new KeyboardEvent('keyup',{code:'KeyO',key:'O',"
    "ctrlKey:true,altKey:true,shiftKey:true,bubbles:true}))";
const char* const kImageSwitchScript = "document.querySelector('[role=switch]').click()";

// The settings window's corners: its page and its material are both cut to this radius.
constexpr double kSettingsCornerRadius = 16;

// A script can hand back null or another type, and get<bool>() throws on a non-boolean, so the
// type is tested first and anything but true counts as false.
bool isTrue(const Json& value) {
  return value.is_boolean() && value.get<bool>();
}

NotePanel& settingsPanel(ShellDoor& app) {
  NotePanel* panel = app.views().settingsPanel();
  if (panel == nullptr) {
    failScenario("The settings window is missing");
  }
  return *panel;
}

PreferencesStore& preferencesStore(ShellDoor& app) {
  return app.stores().preferences();
}

// Both combinations the scenario's own shortcut service takes away from the application.
AppPreferences blockerPreferences() {
  AppPreferences prefs;
  prefs.collectImages = true;
  prefs.textShortcut = Shortcut{"F7", true, true, true, true};
  prefs.openShortcut = Shortcut{"F5", true, true, true, true};
  prefs.launchAtLogin = false;
  prefs.showInDock = true;
  return prefs;
}

// Puts the application's shortcuts back as they were before the occupied-shortcut step, whether
// the step passed or failed.
class ShortcutRestore {
 public:
  ShortcutRestore(ShellDoor& app, AppPreferences previous)
      : app_(app), previous_(std::move(previous)) {}
  ShortcutRestore(const ShortcutRestore&) = delete;
  ShortcutRestore& operator=(const ShortcutRestore&) = delete;
  ~ShortcutRestore() {
    // The hot keys taken for the test are dropped before the old preferences return; the page is
    // updated last so that it is told after the restoration.
    app_.shortcuts().dropHotKeys();
    // An exception leaving a destructor ends the program, and this one may already be running
    // while a failed step unwinds.
    try {
      app_.stores().preferences().save(previous_);
    } catch (...) {
      // The step's own outcome decides the run; a failed save leaves the file as it was.
    }
    app_.shortcuts().clearShortcutChanges();
    app_.page().sendPreferences(app_.views().settingsView());
  }

 private:
  ShellDoor& app_;
  AppPreferences previous_;
};

// What another application meets at the keyboard now: it can take the whole keyboard, and a key
// it grabs reaches it.
Task<bool> otherApplicationsKeepTheKeyboard() {
  // The probe lives in the coroutine frame until the awaited answer is in. Failing to open it, or
  // finding the keyboard taken, gives false without trying a key.
  const auto probe = KeyboardProbe::open();
  if (!probe || !probe->keyboardIsFree()) {
    co_return false;
  }
  co_return co_await probe->grabbedKeyArrives(kReactionBound);
}

bool restored(ShellDoor& app, const NotePanel& window) {
  // Being visible is not enough: the window must also be out of the miniaturised state and be the
  // key window, and the application must have the focus, which together make up "foreground".
  return !panelIsMiniaturized(window) && window.isVisible() &&
         app.settingsControl().settingsWindowIsKey() && applicationHasFocus();
}

Task<WebView*> openAndCheckWindow(SmokeRun& run) {
  ShellDoor& app = run.app();
  app.settingsControl().openSettings("preferences");
  WebView* view = co_await waitForSettings(app);
  // The window manager maps, stacks and shapes the window in its own time.
  const auto settled = [&app, &run] {
    // Everything is looked up afresh at each test because the frame and the panel may not exist
    // yet. The stacking and corner helpers are reached only after the null test.
    const auto frame = app.views().settingsFrame();
    const NotePanel* settings = app.views().settingsPanel();
    return frame && frame->width == 420 && settings != nullptr &&
           panelStacksAbove(*settings, run.panel()) && panelCornersCutAway(*settings);
  };
  co_await awaitReaction(0.35, settled);

  const Json compact = co_await evaluateScript(*view, kCompactPageScript);
  // The outcome of the wait is not consulted, so the frame is read again for the check.
  const auto frame = app.views().settingsFrame();
  run.check(isTrue(compact) && frame && frame->width == 420,
            "Compact website settings expose four macOS switches, three appearances, six "
            "languages and update check");

  run.check(panelStacksAbove(settingsPanel(app), run.panel()),
            "Foreground Settings stays above the pinned note panel");

  run.check(app.views().settingsClipRadius() == kSettingsCornerRadius &&
                app.views().settingsMaterialMaskRadius() == kSettingsCornerRadius &&
                panelCornersCutAway(settingsPanel(app)),
            "Settings clips both web content and native material to the rounded window");
  co_return view;
}

Task<> minimizeAndRestore(SmokeRun& run, WebView& view, const NotePanel* underTest) {
  ShellDoor& app = run.app();
  co_await evaluateScript(view, kMinimizeScript);
  // Comparing addresses first means underTest is dereferenced only while it is still the current
  // panel; a replaced window yields false instead of a read through a stale pointer.
  const auto minimized = [&app, underTest] {
    return app.views().settingsPanel() == underTest && panelIsMiniaturized(*underTest);
  };
  co_await awaitReaction(0.5, minimized);
  run.check(app.views().settingsPanel() == underTest && panelIsMiniaturized(*underTest),
            "The settings minimize button minimizes its real AppKit window");

  app.trayControl().closeTray();
  app.settingsControl().openSettings("preferences");
  const auto restoredInPlace = [&app, underTest] {
    return app.views().settingsPanel() == underTest && restored(app, *underTest);
  };
  co_await awaitReaction(0, restoredInPlace);
  run.check(app.views().settingsPanel() == underTest && restored(app, *underTest),
            "Opening Settings from the status menu restores the same minimized window to the "
            "foreground");
}

Task<> occupiedShortcuts(SmokeRun& run) {
  ShellDoor& app = run.app();
  PreferencesStore& store = preferencesStore(app);
  const AppPreferences previous = store.value();
  // The blocker claims the combinations before startHotKeys runs with the same ones in the store,
  // which is what makes both occupied. It is declared ahead of the restore object so that, even if
  // an exception unwinds the step, the restoration runs first and the blocker goes afterwards.
  auto blocker = std::make_unique<HotKeys>();
  const AppPreferences blocked = blockerPreferences();
  blocker->apply(blocked);
  store.save(blocked);
  {
    ShortcutRestore restore(app, previous);
    app.shortcuts().startHotKeys();
    app.openPreferences();
    WebView* view = app.views().settingsView();
    if (view == nullptr) {
      failScenario("The settings page is missing");
    }
    const auto warningsShown = [view] { return scriptIsTrue(*view, kOccupiedScript); };
    co_await awaitPageReaction(0.25, warningsShown);

    const Json warnings = co_await evaluateScript(*view, kOccupiedScript);
    run.check(isTrue(warnings) && app.shortcuts().shortcutChangeList().size() == 2,
              "Opening Settings detects and displays both occupied shortcuts before editing "
              "either action");
  }
  blocker.reset();
}

Task<> dismissal(SmokeRun& run, const NotePanel* underTest) {
  ShellDoor& app = run.app();
  FanControl& fan = app.fan();
  const ShellState& state = app.state();
  // With the pointer outside, the dismissal timer is free to close the fan; only pinning should
  // then keep it open.
  placeScenarioPointer(run, ScenarioPoint::outside);
  for (const char* mode : {"foreground", "background", "minimized"}) {
    // Collapsing unpins.
    fan.collapse();
    const std::string name = mode;
    if (name == "foreground") {
      app.settingsControl().presentSettings();
      fan.reveal(false, false);
    } else if (name == "background") {
      fan.reveal(true, false);
    } else {
      if (app.views().settingsPanel() != underTest) {
        failScenario("The settings window was replaced before it could be minimized");
      }
      miniaturizePanel(settingsPanel(app));
      fan.reveal(false, false);
    }
    fan.scheduleDismiss();
    const auto collapsed = [&state] { return !state.expanded(); };
    co_await awaitReaction(0.75, collapsed);
    run.check(!state.expanded() && app.views().settingsPanel() == underTest,
              "Unpinned notes dismiss with Settings " + name + " and leave Settings available");
  }

  app.settingsControl().presentSettings();
  fan.reveal(false, false);
  fan.pinNotes();
  fan.scheduleDismiss();
  // No change is expected and the condition already holds, so awaiting it would prove nothing; a
  // fixed pause gives the scheduled dismissal time to act.
  co_await sleepFor(0.65);
  run.check(state.expanded() && state.pinned(),
            "Pinned notes remain visible when the pointer leaves with Settings open");

  // Collapsing here removes the pin, and the pointer moves back to the keep-open spot before the
  // fan reopens, so that the next step finds it open and unpinned.
  fan.collapse();
  placeScenarioPointer(run, ScenarioPoint::keepOpen);
  fan.reveal(false, false);
  app.page().state(false);
}

Task<> recording(SmokeRun& run, WebView& view) {
  ShellDoor& app = run.app();
  ShortcutEditing& editing = app.shortcuts();
  PreferencesStore& store = preferencesStore(app);
  const auto recordingRuns = [&app, &editing] {
    return app.state().recordingShortcut() && editing.shortcutRecording().active;
  };

  co_await evaluateScript(view, kRecordTextScript);
  co_await awaitReaction(0.15, recordingRuns);
  run.check(app.state().recordingShortcut(),
            "The text shortcut row starts native shortcut recording");
  const bool keptWhileRecording = co_await otherApplicationsKeepTheKeyboard();
  // The active flag is read after the probe has finished, so this also shows that probing the
  // keyboard did not end the recording.
  run.check(editing.shortcutRecording().active && keptWhileRecording,
            "Foreground recording leaves other applications and system hotkeys enabled");

  const Shortcut textShortcut{"KeyY", true, true, true, false};
  co_await evaluateScript(view, kTypeTextScript);
  // The end of recording and the saved value are awaited together, because one does not prove the
  // other.
  const auto textCommitted = [&app, &store, &textShortcut] {
    return !app.state().recordingShortcut() && store.value().textShortcut == textShortcut;
  };
  co_await awaitReaction(0.25, textCommitted);
  run.check(!app.state().recordingShortcut() && store.value().textShortcut == textShortcut,
            "Recording a text shortcut persists the actual combination after key release");
  const bool keptAfterCommit = co_await otherApplicationsKeepTheKeyboard();
  run.check(!editing.shortcutRecording().active && keptAfterCommit,
            "Committing a shortcut ends recording while other applications hotkeys stay enabled");

  // Keys typed before the shell has started recording would be lost.
  co_await evaluateScript(view, kRecordOpenScript);
  co_await awaitReaction(0.1, recordingRuns);
  const Shortcut openShortcut{"KeyO", true, true, true, false};
  co_await evaluateScript(view, kTypeOpenScript);
  const auto openCommitted = [&store, &openShortcut] {
    return store.value().openShortcut == openShortcut;
  };
  co_await awaitReaction(0.25, openCommitted);
  run.check(store.value().openShortcut == openShortcut,
            "The opening shortcut is editable and persisted independently of the text shortcut");
}

}  // namespace

Task<> smokeSettingsWindow(SmokeRun& run) {
  ShellDoor& app = run.app();
  co_await openAndCheckWindow(run);
  // The address is taken once, after the window is known to exist, and handed to the steps that
  // must not see it replaced.
  const NotePanel* underTest = &settingsPanel(app);
  WebView* view = app.views().settingsView();
  co_await minimizeAndRestore(run, *view, underTest);
  co_await occupiedShortcuts(run);
  co_await dismissal(run, underTest);

  // The page may have been rebuilt meanwhile; the window under test must not have been.
  view = co_await waitForSettings(app);
  co_await recording(run, *view);

  co_await evaluateScript(*view, kImageSwitchScript);
  PreferencesStore& store = preferencesStore(app);
  // The click reaches the store by way of the page, so the wait watches the stored value, not the
  // switch.
  const auto switchedOff = [&store] { return !store.value().collectImages; };
  co_await awaitReaction(0.25, switchedOff);
}

}  // namespace brindlet
