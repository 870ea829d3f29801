/*
 * Opens the real menu-bar popup, lights its rows one after another with pointer moves, then lets a
 * collected selection open the fan and waits for it to close. The popup's view is polled for first
 * and handed by reference to the row checks, which read the page through scripts. The peek part
 * closes the popup before it touches the fan. After a wait the condition is read afresh for the
 * check, so the verdict does not rest on how the wait ended.
 */
#include "SmokePopup.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NotePanel.h"
#include "PanelMouse.h"
#include "Reactions.h"
#include "ScenarioPointer.h"
#include "ShellDoor.h"
#include "SmokeFirstView.h"
#include "SmokeRun.h"
#include "Snapshots.h"
#include "StoreError.h"
#include "WebView.h"

namespace brindlet {
namespace {

using Json = nlohmann::json;

// Counts roles, not labels: two plain items and two checkbox items make the four rows.
const char* const kFourRowsScript =
    "document.querySelectorAll('[role=menuitem]').length===2 && "
    "document.querySelectorAll('[role=menuitemcheckbox]').length===2";
// The .99 bound accepts an opacity just short of 1 at the end of the fade.
const char* const kOpaqueMenuScript =
    "(()=>{const menu=document.querySelector('[role=menu]');return "
    "menu.getBoundingClientRect().width>200 && Number(getComputedStyle(menu).opacity)>.99})()";
// Centres are relative to the page's top-left: a button at x 10 with width 200 gives x 110.
const char* const kRowCentresScript =
    "Array.from(document.querySelectorAll('.native-menu button')).map(button=>{const "
    "r=button.getBoundingClientRect();return {x:r.x+r.width/2,y:r.y+r.height/2}})";
const char* const kNoHoverScript =
    "document.querySelectorAll('.native-menu .host-hover').length===0";
const char* const kFanOpenScript =
    "!!document.querySelector('.native-fan:not(.is-collapsed)') && "
    "!!document.querySelector('[data-focus=true]')";
// The preview stretch looks for the opening words "Selected payload" in the reading surface, so
// the two texts must change together.
const char* const kCollectedSelection = "Selected payload 📝\nSame desktop behavior";

// A result of another JSON type counts as false; get<bool> alone would throw on it.
bool isTrue(const Json& value) {
  return value.is_boolean() && value.get<bool>();
}

std::string word(bool value) {
  return value ? "true" : "false";
}

// The index follows document order, the same order in which kRowCentresScript lists the buttons.
// Requiring exactly one hovered row also catches a previous row that stayed lit.
std::string rowLitScript(std::size_t index) {
  return "(()=>{const rows=document.querySelectorAll('.native-menu button'),row=rows[" +
         std::to_string(index) +
         "],style=getComputedStyle(row);return "
         "document.querySelectorAll('.native-menu .host-hover').length===1 && "
         "row.classList.contains('host-hover') && "
         "style.backgroundColor==='rgba(166, 240, 34, 0.14)' && "
         "style.color==='rgb(166, 240, 34)' && "
         "getComputedStyle(row.firstElementChild).color===style.color})()";
}

// The is_object test comes first because value() throws on other types. A missing coordinate falls
// back to a null Json, which is not a number and so ends the run.
std::vector<Point> rowCentres(const Json& result) {
  if (!result.is_array()) {
    failScenario("The popup's row centres are not a list: " + result.dump());
  }
  std::vector<Point> centres;
  for (const Json& row : result) {
    if (!row.is_object() || !row.value("x", Json()).is_number() ||
        !row.value("y", Json()).is_number()) {
      failScenario("A popup row centre is not a point: " + row.dump());
    }
    centres.push_back({row["x"].get<double>(), row["y"].get<double>()});
  }
  return centres;
}

NotePanel& trayPanel(ShellDoor& app) {
  NotePanel* panel = app.views().trayPanel();
  if (panel == nullptr) {
    failScenario("The menu-bar popup's panel is missing");
  }
  return *panel;
}

// Opens the popup and waits for its page, as long as about five seconds.
Task<WebView*> openPopup(ShellDoor& app) {
  app.trayControl().toggleTray();
  // The 50th look leaves the loop before sleeping, so there are at most 49 pauses of 0.1 s, 4.9 s
  // in total.
  for (int test = 1;; ++test) {
    WebView* view = app.views().trayView();
    if ((view != nullptr && app.views().isReady(*view)) || test == 50) {
      break;
    }
    co_await sleepFor(0.1);
  }
  // Still null when no view appeared; the caller turns that into an error.
  co_return app.views().trayView();
}

Task<> popupRows(SmokeRun& run, WebView& popup) {
  ShellDoor& app = run.app();
  run.check(isTrue(co_await evaluateScript(popup, kFourRowsScript)),
            "Real menu-bar popup matches the website's four-row menu with Quit");

  const auto opened = [&popup] { return scriptIsTrue(popup, kOpaqueMenuScript); };
  co_await awaitPageReaction(0, opened);

  const Json opaque = co_await evaluateScript(popup, kOpaqueMenuScript);
  const auto screen = app.fan().activeScreen();
  run.check(isTrue(opaque) && screen && trayPanel(app).frame().intersects(screen->frame),
            "Menu-bar popup is on screen and finishes its opening animation");

  // Read after the opening animation, so the centres belong to the menu at its final size.
  const std::vector<Point> centres = rowCentres(co_await evaluateScript(popup, kRowCentresScript));
  bool allRowsLit = true;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    NotePanel& panel = trayPanel(app);
    // The y axis flips here: a centre 30 below the top of a 200-high panel lies 170 above its
    // bottom.
    const Point windowPoint = windowPointOfPage(centres[i], panel.frame().height);
    if (!sendPanelMouseEvent(panel, popup, PanelMouseEvent::mouseMoved, windowPoint)) {
      failScenario("The menu-bar popup cannot take a pointer move");
    }
    const auto lit = [&popup, i] { return scriptIsTrue(popup, rowLitScript(i)); };
    co_await awaitPageReaction(0.08, lit);
    // The script stands left of && so that it still runs for later rows after one has failed.
    allRowsLit = isTrue(co_await evaluateScript(popup, rowLitScript(i))) && allRowsLit;
  }
  // The pointer handler on a view whose window hears motion while another application is
  // active stands for a tracking area that is always active.
  NotePanel& panel = trayPanel(app);
  run.check(allRowsLit && panelAcceptsMouseMoved(panel, popup) && popup.hasPointerMovedHandler(),
            "All four inactive menu rows use the Kestrap lime selection surface and readable "
            "text and checkmarks");
  // Taken before the pointer leaves, while the last row is still meant to be lit.
  co_await snapshot(popup, run.folder() / "macos-menu.png");

  // An empty point reports that the pointer is outside the view.
  if (popup.hasPointerMovedHandler()) {
    popup.reportPointer(std::nullopt);
  }
  const auto cleared = [&popup] { return scriptIsTrue(popup, kNoHoverScript); };
  co_await awaitPageReaction(0.08, cleared);
  run.check(isTrue(co_await evaluateScript(popup, kNoHoverScript)),
            "Menu hover selection clears when the pointer leaves the popup");
}

Task<> peek(SmokeRun& run) {
  ShellDoor& app = run.app();
  FanControl& fan = app.fan();
  const ShellState& state = app.state();
  // Popup closed, fan collapsed and pointer far away: an expanded fan after the next call then
  // comes from the selection, and no pointer over it holds it open.
  app.trayControl().closeTray();
  fan.collapse();
  placeScenarioPointer(run, ScenarioPoint::far);
  app.pinSelection(kCollectedSelection);
  run.check(state.expanded() && !state.pinned(), "New selected text peeks without fixing the fan");
  run.check(fan.peekRemaining() <= 4.1, "Arrival peek is configured for four seconds");

  // The peek lasts four seconds; the dismissal follows it by at least 0.45 s.
  constexpr double kPeek = 4;
  const auto collapsed = [&state] { return !state.expanded(); };
  // The peek's own four seconds are added to the limit, so they do not use up the time allowed for
  // the reaction.
  co_await awaitReaction(0, collapsed, kPeek + kReactionBound);
  run.check(!state.expanded() && !state.pinned(),
            "Collected notes collapse after the four-second peek when the pointer is outside; "
            "expanded=" +
                word(state.expanded()) + ", pinned=" + word(state.pinned()) +
                ", previewing=" + word(state.previewing()) +
                ", dragging=" + word(state.dragging()) + ", timer=" + word(fan.dismissPending()));

  // The pointer is placed before the reveal, so the fan opens with it already at the keep-open
  // point.
  placeScenarioPointer(run, ScenarioPoint::keepOpen);
  fan.reveal(false, false);
  // The next stretch types into the open fan's front card.
  WebView& web = run.web();
  const auto pageOpen = [&web] { return scriptIsTrue(web, kFanOpenScript); };
  co_await awaitPageReaction(0.35, pageOpen);
}

}  // namespace

Task<> smokeStatusPopupAndPeek(SmokeRun& run) {
  ShellDoor& app = run.app();
  WebView* popup = co_await openPopup(app);
  if (popup == nullptr) {
    throw StoreError::invalidText();
  }
  co_await sleepFor(0.35);
  co_await popupRows(run, *popup);
  co_await peek(run);
}

}  // namespace brindlet
