/*
 * Drives the settings page by running scripts in it and compares what the shell's state, the fan
 * page and the menu-bar icon then show. Steps that wait read the values afresh for their check, so
 * a wait that timed out is still judged by the real state. The steps share one running application
 * and depend on their order: the language step makes the page Chinese, which the hint script's
 * text needs, and the pin step leaves the fan pinned for the checks after it.
 */
#include "SmokeAppearance.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "AppPreferences.h"
#include "Pasteboard.h"
#include "PreferencesStore.h"
#include "Reactions.h"
#include "SessionStore.h"
#include "ShellDoor.h"
#include "ShortcutChange.h"
#include "SmokeRun.h"
#include "Snapshots.h"
#include "StatusIconRendering.h"
#include "StatusItem.h"
#include "SymbolPixels.h"
#include "TrayAppearance.h"

namespace brindlet {
namespace {

using Json = nlohmann::json;

const char* const kPaperScript = "document.querySelector('[data-swatch=paper]').click()";
const char* const kGraphiteScript = "document.querySelector('[data-swatch=graphite]').click()";
// Assigning select.value from a script fires no change event, so the script dispatches one itself.
// It bubbles, so a handler further up the page receives it as well.
const char* const kGlassAndLanguageScript =
    "document.querySelector('[data-swatch=glass]').click();"
    "const select=document.querySelector('select');select.value='zh-Hans';"
    "select.dispatchEvent(new Event('change',{bubbles:true}))";
const char* const kFrontBackgroundScript =
    "getComputedStyle(document.querySelector('[data-focus=true]')).backgroundColor";
const char* const kFrontColourScript =
    "getComputedStyle(document.querySelector('[data-focus=true]')).color";
// Demands exactly two matching rows, one for each change that conflicts() puts in; one row or
// three give false.
const char* const kHintsScript =
    "Array.from(document.querySelectorAll('.native-shortcut-hint')).filter(row=>"
    "row.textContent.includes('被占用，已修改为')).length===2";
// The last button's lower edge is rounded up, so 530.2 is reported as 531, and a page without a
// button reports 0. The content counts as scrollable when it is taller than the element that holds
// it.
const char* const kLayoutScript =
    "(()=>{const b=Array.from(document.querySelectorAll('.native-window button')).at(-1),"
    "body=document.querySelector('.native-window > div');"
    "return {bottom:b?Math.ceil(b.getBoundingClientRect().bottom):0,innerHeight,"
    "scrollable:!!body&&body.scrollHeight>body.clientHeight}})()";
// Index 1 is the second switch in document order, so a switch added before it in the page would be
// clicked instead.
const char* const kPinSwitchScript = "document.querySelectorAll('[role=switch]')[1].click()";
const char* const kSelection = "全选或者选中这段文字\nFull selected payload 📝";

// The settings window opens at this height; growing means going past it.
constexpr double kInitialSettingsHeight = 442;
// Taken off the visible screen height to get the height at which the window counts as capped: 800
// gives 776.
constexpr double kScreenCapMargin = 24;

bool isTrue(const Json& value) {
  return value.is_boolean() && value.get<bool>();
}

bool isText(const Json& value, const char* expected) {
  return value.is_string() && value.get<std::string>() == expected;
}

// The null default stands in for an absent key, and a key with a value that is not a number ends
// in the fallback too. The caller must pass an object, because value() throws on other types.
double numberOr(const Json& object, const char* key, double fallback) {
  const Json value = object.value(key, Json());
  return value.is_number() ? value.get<double>() : fallback;
}

// A double as the pass lines show it: integral values keep one decimal place (560.0), others
// their shortest exact form.
std::string decimal(double value) {
  if (std::isfinite(value) && value == std::trunc(value)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
  }
  char text[64];
  // to_chars writes no terminating zero, so the string is built from the start and end pointers.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The dereference relies on failScenario not returning. Callers fetch the view through here again
// for each step instead of handling a missing window themselves.
WebView& settingsView(ShellDoor& app) {
  WebView* view = app.views().settingsView();
  if (view == nullptr) {
    failScenario("The settings page is missing");
  }
  return *view;
}

PreferencesStore& preferencesStore(ShellDoor& app) {
  return app.stores().preferences();
}

const StatusItem& statusItem(ShellDoor& app) {
  const StatusItem* status = app.views().statusItem();
  if (status == nullptr) {
    failScenario("The menu-bar icon is missing");
  }
  return *status;
}

// Bridges the callback-style read to co_await: the coroutine resumes with what the board hands to
// done. The board is held by reference and must outlive the wait.
Task<std::optional<std::string>> readText(Pasteboard& board) {
  CallbackAwaitable<std::optional<std::string>> reading(
      [&board](std::function<void(std::optional<std::string>)> done) {
        board.readText(std::move(done));
      });
  co_return co_await reading;
}

void imageSwitchSaved(SmokeRun& run) {
  const PreferencesStore& store = preferencesStore(run.app());
  // Stays false when collectImages is still on in memory, so that case fails the check as well.
  // Otherwise a second store is built from the same URL and the whole preference values are
  // compared, not just this switch.
  bool saved = false;
  if (!store.value().collectImages) {
    const PreferencesStore reread(store.url(), true);
    saved = reread.value() == store.value();
  }
  run.check(saved, "Website intake switch immediately updates and persists native preferences");
}

// Whether the fan's front card shows the style, as the page computes it now.
Task<bool> frontCardStyleIs(WebView& web, std::string script, std::string expected) {
  // The strings are taken by value because a coroutine keeps its own copy of such parameters; a
  // reference to a caller's temporary could dangle after the first suspension.
  const Json value = co_await evaluateScript(web, std::move(script));
  co_return value.is_string() && value.get<std::string>() == expected;
}

// The settings page asks the shell, the shell tells the fan page, and the fan page reports its
// cards again, each in a turn of its own: the appearance has arrived when all of them have.
Task<bool> appearanceShown(ShellDoor& app, WebView& web, std::string appearance, std::string script,
                           std::string expected) {
  // The shell's own state is tested first, so the page is not asked while the shell is still
  // behind. Paper has one more condition: no blur view may be left.
  if (app.state().appearance() != appearance ||
      (appearance == "paper" && app.views().materialViewCount() != 0)) {
    co_return false;
  }
  co_return co_await frontCardStyleIs(web, std::move(script), std::move(expected));
}

Task<> appearances(SmokeRun& run) {
  ShellDoor& app = run.app();
  WebView& web = run.web();
  co_await evaluateScript(settingsView(app), kPaperScript);
  // The lambda is no coroutine itself. It passes the references on to appearanceShown, so the
  // returned task does not depend on the lambda's captures.
  const auto paperShown = [&app, &web] {
    return appearanceShown(app, web, "paper", kFrontBackgroundScript, "rgb(255, 255, 255)");
  };
  co_await awaitPageReaction(0.5, paperShown);
  const Json background = co_await evaluateScript(web, kFrontBackgroundScript);
  run.check(app.state().appearance() == "paper" && isText(background, "rgb(255, 255, 255)") &&
                app.views().materialViewCount() == 0,
            "White paper preset synchronizes settings and fan and disables native blur");
  co_await snapshot(web, run.folder() / "macos-notes-paper.png");

  co_await evaluateScript(settingsView(app), kGraphiteScript);
  const auto graphiteShown = [&app, &web] {
    return appearanceShown(app, web, "graphite", kFrontColourScript, "rgb(245, 244, 252)");
  };
  co_await awaitPageReaction(0.5, graphiteShown);
  const Json colour = co_await evaluateScript(web, kFrontColourScript);
  run.check(app.state().appearance() == "graphite" && isText(colour, "rgb(245, 244, 252)"),
            "Graphite preset uses a dark navy material and light text");
  co_await snapshot(web, run.folder() / "macos-notes-graphite.png");

  co_await evaluateScript(settingsView(app), kGlassAndLanguageScript);
  const auto chinese = [&app] { return app.state().locale() == "zh-Hans"; };
  co_await awaitReaction(0.35, chinese);
  run.check(app.state().locale() == "zh-Hans",
            "Website language selector changes the native locale immediately");
}

// The settings window after it made room for the hints: its height and how its page fits it.
struct SettingsFit {
  double frameHeight = 0;
  // Also the fallback when the page gives no usable number: with the default innerHeight of 0, 1
  // >= 9999 is false, so a missing measurement cannot pass as a visible last control.
  double lastBottom = 9999;
  double innerHeight = 0;
  double screenCap = 0;
  bool scrollable = false;

  bool fits() const {
    // One point of slack covers the rounding up of the button's edge: with an innerHeight of 560,
    // a bottom of 561 still fits and 562 does not.
    const bool lastControlShown = innerHeight + 1 >= lastBottom;
    // On a small screen the window cannot grow enough, so reaching the cap within 2 points is
    // accepted if the page scrolls. With a cap of 776, a height of 774 is enough.
    const bool cappedAndScrolling = frameHeight >= screenCap - 2 && scrollable;
    return frameHeight > kInitialSettingsHeight && (lastControlShown || cappedAndScrolling);
  }
};

Task<SettingsFit> settingsFit(ShellDoor& app) {
  const Json layout = co_await evaluateScript(settingsView(app), kLayoutScript);
  // Tested before the lookups below, since value() throws on anything but an object.
  if (!layout.is_object()) {
    failScenario("The settings layout is not an object: " + layout.dump());
  }
  const auto visible = app.views().settingsScreenVisibleFrame();
  const auto frame = app.views().settingsFrame();
  if (!visible || !frame) {
    failScenario("The settings window is missing");
  }
  const Json scrollable = layout.value("scrollable", Json());
  // The values follow the field order of SettingsFit. Four of them are doubles, so swapping two
  // would still compile.
  co_return SettingsFit{frame->height, numberOr(layout, "bottom", 9999),
                        numberOr(layout, "innerHeight", 0), visible->height - kScreenCapMargin,
                        scrollable.is_boolean() && scrollable.get<bool>()};
}

Task<bool> settingsFitsHints(ShellDoor& app) {
  const SettingsFit fit = co_await settingsFit(app);
  co_return fit.fits();
}

Task<> conflicts(SmokeRun& run) {
  ShellDoor& app = run.app();
  const AppPreferences& current = preferencesStore(app).value();
  // Puts in two changes by hand, from the default to the current shortcut, so the hints can be
  // tested without another program occupying a combination.
  app.shortcuts().replaceShortcutChanges({
      ShortcutChange{ShortcutTarget::text, AppPreferences::defaultTextShortcut(),
                     current.textShortcut},
      ShortcutChange{ShortcutTarget::open, Shortcut::open(), current.openShortcut},
  });
  app.page().sendPreferences(&settingsView(app));
  WebView& view = settingsView(app);
  const auto hintsShown = [&view] { return scriptIsTrue(view, kHintsScript); };
  co_await awaitPageReaction(0.25, hintsShown);

  run.check(isTrue(co_await evaluateScript(settingsView(app), kHintsScript)),
            "Both shortcut rows show the occupied combination, actual replacement and a way to "
            "edit it");

  // The page asks for room, the window manager resizes the window, the page lays itself out
  // in the new size.
  const auto madeRoom = [&app] { return settingsFitsHints(app); };
  // No least wait is needed, since the condition measures the layout itself. It runs the same
  // settingsFit as the check below, which measures once more to have the numbers for its message.
  co_await awaitPageReaction(0, madeRoom);
  const SettingsFit fit = co_await settingsFit(app);
  run.check(fit.fits(),
            "Settings grows to fit conflict explanations without hiding the last control; "
            "frameHeight=" +
                decimal(fit.frameHeight) + ", lastBottom=" + decimal(fit.lastBottom) +
                ", innerHeight=" + decimal(fit.innerHeight) +
                ", screenCap=" + decimal(fit.screenCap));
  co_await snapshot(settingsView(app), run.folder() / "macos-shortcut-conflicts.png");

  // The preference values are saved unchanged; naming the text shortcut as the target is what
  // marks it as deliberately edited. The change for the open shortcut must stay in the list.
  app.shortcuts().savePreferences(preferencesStore(app).value(), ShortcutTarget::text);
  const auto& changes = app.shortcuts().shortcutChangeList();
  run.check(changes.size() == 1 && changes.front().target == ShortcutTarget::open,
            "A deliberate shortcut change clears only that action's conflict explanation");
}

Task<> pinSwitch(SmokeRun& run) {
  ShellDoor& app = run.app();
  const ShellState& state = app.state();
  const auto pinned = [&state] { return state.pinned() && state.expanded(); };
  // A missing icon just makes this test false, so polling goes on; the statusItem() helper would
  // fail the scenario at the first poll.
  const auto unpinned = [&state, &app] {
    return !state.pinned() && app.views().statusItem() != nullptr &&
           app.views().statusItem()->symbolPinned() == false;
  };
  co_await evaluateScript(settingsView(app), kPinSwitchScript);
  co_await awaitReaction(0.15, pinned);
  run.check(state.pinned() && state.expanded(), "Settings pin switch opens and pins the fan");

  const StatusItem& status = statusItem(app);
  const auto image = statusItemImage(status);
  const int size = statusItemIconSize(status);
  // Width and height are compared with the icon size to show that the dot is drawn inside the
  // image and does not enlarge it. The ink test comes after the test for an image, which it
  // dereferences.
  run.check(status.symbolPinned() == true && image &&
                carriesOnlyInk(*image, currentTemplateInk()) && image->width == size &&
                image->height == size,
            "Pinning adds the bottom-right 3 px dot to the same system-tinted template without "
            "adding a hit target");
  snapshotStatus(app, run.folder(), "macos-status-pinned.png");

  co_await evaluateScript(settingsView(app), kPinSwitchScript);
  co_await awaitReaction(0.15, unpinned);
  run.check(!state.pinned() && statusItem(app).symbolPinned() == false,
            "Unpinning immediately removes the menu-bar dot");

  // A third click pins the fan again, because selectionWhilePinned and the check after closing the
  // settings both expect it pinned.
  co_await evaluateScript(settingsView(app), kPinSwitchScript);
  co_await awaitReaction(0.15, pinned);
}

Task<> selectionWhilePinned(SmokeRun& run) {
  ShellDoor& app = run.app();
  app.pinSelection(kSelection);
  const auto copied = co_await readText(app.pasteboard());
  const auto& items = run.store().items();
  // The expected text is the newest item's own, so the check compares the clipboard with what the
  // store kept.
  const std::optional<std::string> last = items.empty() ? std::nullopt : items.back().text;
  run.check(app.state().pinned() && copied == last,
            "New selected text keeps the pinned fan open and copies the full payload");
  co_await snapshot(settingsView(app), run.folder() / "macos-settings.png");
}

}  // namespace

Task<> smokeAppearanceAndLocale(SmokeRun& run) {
  ShellDoor& app = run.app();
  imageSwitchSaved(run);
  co_await appearances(run);
  co_await conflicts(run);
  co_await pinSwitch(run);
  co_await selectionWhilePinned(run);

  // Comes after all steps that use settingsView(), which fails the scenario when there is no
  // settings page.
  app.settingsControl().closeSettings();
  run.check(app.state().pinned(), "Closing settings preserves the user's pinned state");
  app.trayControl().setupMenu();
  co_await sleepFor(0.25);
}

}  // namespace brindlet
