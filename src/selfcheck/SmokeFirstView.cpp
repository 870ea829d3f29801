/*
 * Checks the fan from its first appearance to its full capacity, comparing what the page renders
 * with what the shell has laid under it. Page points are flipped into window points and shifted to
 * screen points to aim the pointer and the clicks. The steps share the session store and need
 * their order: the two seed notes are copied out first, the image note is then removed, and its
 * surviving file supplies the image for the arrival step. The capacity step comes last because it
 * floods the store with text notes.
 */
#include "SmokeFirstView.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppPaths.h"
#include "Application.h"
#include "CardGeometry.h"
#include "DelegateIntakeCheck.h"
#include "FileContents.h"
#include "NotePanel.h"
#include "PanelClickTarget.h"
#include "PanelMouse.h"
#include "Pasteboard.h"
#include "Reactions.h"
#include "SessionStore.h"
#include "ShellDoor.h"
#include "SmokeArrivalProbe.h"
#include "SmokeRun.h"
#include "Snapshots.h"
#include "StatusItem.h"
#include "Version.h"
#include "WindowFocus.h"

namespace brindlet {
namespace {

using Json = nlohmann::json;

const char* const kFirstCardCentreScript =
    "(()=>{const r=document.querySelector('[data-note]').getBoundingClientRect();"
    "return {x:r.x+r.width/2,y:r.y+r.height/2}})()";
const char* const kHoverScript =
    "!!document.querySelector('[data-arm].host-hover') && "
    "getComputedStyle(document.querySelector('[data-arm].host-hover button:last-child'))"
    ".opacity==='1'";
// Without a front card the measurements are null while count is still reported, so the checks fail
// on the null values instead of the script throwing.
const char* const kGeometryScript =
    "(()=>{const f=document.querySelector('[data-focus=true]');"
    "const arm=f&&f.closest('[data-arm]');"
    "return {count:document.querySelectorAll('[data-arm]').length,"
    "width:f?f.offsetWidth:null,height:f?f.offsetHeight:null,"
    "radius:f?getComputedStyle(f).borderRadius:null,"
    "origin:arm?getComputedStyle(arm).transformOrigin:null}})()";
// The front card's note and its centre in page points, to find what the shell laid under it.
const char* const kFrontCardScript =
    "(()=>{const f=document.querySelector('[data-focus=true]');"
    "const arm=f&&f.closest('[data-arm]');if(!arm)return null;"
    "const r=f.getBoundingClientRect();"
    "return {id:arm.dataset.arm,x:r.x+r.width/2,y:r.y+r.height/2}})()";
const char* const kArmCountScript = "document.querySelectorAll('[data-arm]').length===30";
// Measures the cards that are not hidden: each note's lower edge must stay more than 20 points
// above the bottom of the page, which leaves room for the shadow.
const char* const kNoCropScript =
    "Array.from(document.querySelectorAll('[data-arm][aria-hidden=false]')).every(arm=>"
    "arm.querySelector('[data-note]').getBoundingClientRect().bottom<innerHeight-20)";

bool isTrue(const Json& value) {
  return value.is_boolean() && value.get<bool>();
}

// Compares as doubles, so 150 and 150.0 both match while 150.5 and a null do not.
bool isInteger(const Json& value, long long expected) {
  return value.is_number() && value.get<double>() == static_cast<double>(expected);
}

std::string activeDisplay(ShellDoor& app) {
  return displayID(app.fan().activeScreen());
}

std::string readFile(const std::filesystem::path& file) {
  auto bytes = readFileContents(file);
  if (!bytes) {
    failScenario("Could not read " + file.string());
  }
  return std::move(*bytes);
}

// Window points count from the panel's own corner: with the panel at (100, 50), the window point
// (10, 10) is (110, 60) on the screen.
Point screenPointOfWindow(const NotePanel& panel, Point window) {
  const Rect frame = panel.frame();
  return {frame.x + window.x, frame.y + window.y};
}

// The card sizes are compared in whole points, as the page's offsetWidth and offsetHeight are.
bool measures(Size size, long width, long height) {
  // Rounds to the nearest whole point, so a width of 149.6 counts as 150 and 150.5 becomes 151 and
  // fails.
  return std::lround(size.width) == width && std::lround(size.height) == height;
}

bool near(Point a, Point b) {
  // Applies to each axis separately: (100, 100) and (102, 98) are near, (100, 100) and (102.5,
  // 100) are not.
  constexpr double kTolerance = 2;
  return std::abs(a.x - b.x) <= kTolerance && std::abs(a.y - b.y) <= kTolerance;
}

struct FrontCard {
  std::string id;
  Point centre;  // page points
};

std::optional<FrontCard> frontCardOf(const Json& value) {
  // The types are tested before the reads below, since get() throws on a wrong type. The script's
  // null for a missing front card ends here as an empty result.
  if (!value.is_object() || !value.value("id", Json()).is_string() ||
      !value.value("x", Json()).is_number() || !value.value("y", Json()).is_number()) {
    return std::nullopt;
  }
  return FrontCard{value["id"].get<std::string>(),
                   {value["x"].get<double>(), value["y"].get<double>()}};
}

// The hit area the shell took from the page's report for the card centred there.
const fan::CardHitArea* hitAreaAt(ShellDoor& app, Point pageCentre) {
  // Matches by position, and the first area within the tolerance wins. The pointer leads into the
  // state's list, so look the area up again after a wait instead of keeping it.
  for (const fan::CardHitArea& area : app.state().cardHitAreas()) {
    if (near(area.centre, pageCentre)) {
      return &area;
    }
  }
  return nullptr;
}

// The blur view laid under the card, centred where the card is.
std::optional<Rect> materialUnder(ShellDoor& app, const FrontCard& card, double panelHeight) {
  const auto frame = app.views().materialFrame(card.id);
  // The frame's y grows upward and the page's downward, so the middle is flipped before the
  // comparison: in a panel 600 high, a midY of 450 is 150 on the page.
  if (!frame || !near({frame->midX(), panelHeight - frame->midY()}, card.centre)) {
    return std::nullopt;
  }
  return frame;
}

Task<std::optional<PasteboardImage>> readImage(Pasteboard& board) {
  // Turns the callback into something to co_await; the board is captured by reference and must
  // live until the callback has delivered the image.
  CallbackAwaitable<std::optional<PasteboardImage>> reading(
      [&board](std::function<void(std::optional<PasteboardImage>)> done) {
        board.readImage(std::move(done));
      });
  co_return co_await reading;
}

Task<std::optional<std::string>> readText(Pasteboard& board) {
  CallbackAwaitable<std::optional<std::string>> reading(
      [&board](std::function<void(std::optional<std::string>)> done) {
        board.readText(std::move(done));
      });
  co_return co_await reading;
}

Task<> firstView(SmokeRun& run) {
  ShellDoor& app = run.app();
  co_await snapshot(run.web(), run.folder() / "macos-notes-mixed.png");
  run.check(!panelHasFocus(run.panel()), "Pointer reveal does not activate the note panel");

  // The tray embeds the icon in its own time.
  const auto embedded = [&app] {
    // The icon is looked up at each poll and may be null, which means not embedded yet.
    const StatusItem* status = app.views().statusItem();
    return status != nullptr && status->isEmbedded();
  };
  co_await awaitReaction(0, embedded);
  const StatusItem* status = app.views().statusItem();
  run.check(status != nullptr && status->isVisible() && status->hasImage() && status->isEmbedded(),
            "Menu-bar icon is visible from startup before opening notes or settings");
  snapshotStatus(app, run.folder(), "macos-status-unpinned.png");

  // The overload with an error code reports a failed lookup as false instead of throwing, so a
  // missing file fails the check and the scenario goes on.
  std::error_code missing;
  run.check(std::filesystem::is_regular_file(resourcesDirectory() / "BrandIcon.png", missing) &&
                brandIcon().has_value() && Application::hasIcon(),
            "Dock and menu-bar icons load the bundled current brand asset");
}

// Hover, click-through and the first click on the oldest card (the seed image), then the copies.
Task<> hoverAndCopy(SmokeRun& run, const InboxItem& imageNote, const InboxItem& textNote) {
  ShellDoor& app = run.app();
  NotePanel& panel = run.panel();
  WebView& web = run.web();

  const Json centre = co_await evaluateScript(web, kFirstCardCentreScript);
  // Tested before the reads below, which would throw on a missing or non-numeric coordinate.
  if (!centre.is_object() || !centre.value("x", Json()).is_number() ||
      !centre.value("y", Json()).is_number()) {
    failScenario("The first card's centre is not a point: " + centre.dump());
  }
  Pasteboard& board = app.pasteboard();
  // Remembered before the pointer moves: an unchanged count afterwards shows that hovering alone
  // wrote nothing to the clipboard.
  const long countBeforeHover = board.changeCount();
  const Point clickPoint = windowPointOfPage({centre["x"].get<double>(), centre["y"].get<double>()},
                                             panel.frame().height);
  // The same spot is kept in two systems: the pointer calls take screen points, the click calls
  // take window points.
  const Point screenPoint = screenPointOfWindow(panel, clickPoint);
  app.pointer().updatePointerFeedback(screenPoint);
  const auto hoverShown = [&web] { return scriptIsTrue(web, kHoverScript); };
  co_await awaitPageReaction(0.3, hoverShown);

  const Json hovered = co_await evaluateScript(web, kHoverScript);
  run.check(isTrue(hovered) && board.changeCount() == countBeforeHover,
            "Inactive-host hover reveals the website remove button without copying");

  app.pointer().updatePointerHitTest(screenPoint);
  const bool ignoresOverCard = panel.ignoresMouseEvents();
  // (10, 10) lies near the panel's lower left corner, where no card is expected. Both answers are
  // stored because the second hit test overwrites the panel's setting.
  app.pointer().updatePointerHitTest(screenPointOfWindow(panel, {10, 10}));
  const bool ignoresOverSpace = panel.ignoresMouseEvents();
  run.check(!ignoresOverCard && ignoresOverSpace,
            "Fan cards receive clicks while transparent space passes through to other apps");

  // The server decides where a click or a move lands from the input shape it holds, which
  // follows the hit test only once our request has reached it.
  app.pointer().updatePointerHitTest(screenPoint);
  const auto clickReachesPanel = [&panel, clickPoint] {
    return panelReceivesClickAt(panel, clickPoint);
  };
  co_await awaitReaction(0, clickReachesPanel);
  run.check(panelReceivesClickAt(panel, clickPoint),
            "Native note view accepts the first click and mouse movement");

  // Taken right before the click, so that a later difference in the count shows that something was
  // copied after it.
  const long countBeforeClick = board.changeCount();
  // A click needs both events in this order, and the pause after each gives the page time to
  // handle it.
  for (const auto type : {PanelMouseEvent::leftMouseDown, PanelMouseEvent::leftMouseUp}) {
    if (!sendPanelMouseEvent(panel, web, type, clickPoint)) {
      failScenario("The note panel cannot take a click");
    }
    co_await sleepFor(0.1);
  }
  // The page answers the click with "copy" through the bridge, whenever it gets to it.
  const auto copiedSomething = [&board, countBeforeClick] {
    return board.changeCount() != countBeforeClick;
  };
  // The image must not be read before the count has changed, or the read could return what the
  // clipboard held earlier.
  co_await awaitReaction(0, copiedSomething);

  const auto copied = co_await readImage(board);
  const std::string original = readFile(imageNote.fileURL);
  // Compares the bytes with the note's file, so an image that was encoded again on the way would
  // fail even if it looked the same.
  run.check(copied && copied->type == "image/png" &&
                std::string(copied->bytes.begin(), copied->bytes.end()) == original,
            "First native click copies the original image without an activation click");

  app.copy(textNote);
  const auto text = co_await readText(board);
  run.check(text && textNote.text && *text == *textNote.text,
            "Native text clipboard preserves the full payload");
}

Task<> arrival(SmokeRun& run, const InboxItem& imageNote) {
  ShellDoor& app = run.app();
  SessionStore& store = run.store();
  WebView& web = run.web();

  const std::string image = readFile(imageNote.fileURL);
  // Adds the seed image's bytes as a new note, which the next line finds at the back of the
  // store's items.
  store.addPNG(image, "Arrival regression", activeDisplay(app), std::nullopt, std::nullopt,
               std::nullopt);
  const std::string arrivalId = Json(store.items().back().id).dump();
  // Installed before the state call below, because an animation that starts before the listener
  // exists would go uncounted.
  co_await evaluateScript(web, arrivalProbeScript(arrivalId));
  app.page().state(false);

  // Allows at least 8 s in sleeps, while the probe needs about 2 s once it has found the card. If
  // it never finishes, the summary's done is not true and the check fails.
  for (int poll = 0; poll < 80; ++poll) {
    if (isTrue(co_await evaluateScript(web, kArrivalProbeDoneScript))) {
      break;
    }
    co_await sleepFor(0.1);
  }
  const Json summary = co_await evaluateScript(web, kArrivalSummaryScript);
  if (!summary.is_object()) {
    failScenario("The arrival summary is not an object: " + summary.dump());
  }
  std::printf("CHECK: arrival animation %s\n", summary.dump().c_str());
  // Flushed at once, so the summary is already visible if a later step ends the run.
  std::fflush(stdout);
  run.check(arrivalPassed(summary),
            "A new image animates once (or respects reduced motion) and stays opaque when its "
            "fresh marker expires in real WKWebView");
}

Task<> capacityAndGeometry(SmokeRun& run) {
  ShellDoor& app = run.app();
  SessionStore& store = run.store();
  WebView& web = run.web();

  // Adds five more than the 30 notes the check expects, so the store has to drop some whatever it
  // held before.
  for (int i = 0; i < 35; ++i) {
    store.addText("Note " + std::to_string(i) + "\nKeep useful things close.", activeDisplay(app));
  }
  app.page().state(false);
  const auto allCardsShown = [&web] { return scriptIsTrue(web, kArmCountScript); };
  co_await awaitPageReaction(0.9, allCardsShown);
  std::optional<FrontCard> front = frontCardOf(co_await evaluateScript(web, kFrontCardScript));
  if (!front) {
    failScenario("The front card is missing");
  }
  // The page reports its cards after it has laid them out; the shell lays its areas from that.
  NotePanel& panel = run.panel();
  // Waits for both the click area and the blur view, since the geometry check below needs the two.
  // The lambda may dereference front because an empty one has already failed the scenario.
  const auto laidUnderFront = [&app, &panel, &front] {
    return hitAreaAt(app, front->centre) != nullptr &&
           materialUnder(app, *front, panel.frame().height).has_value();
  };
  co_await awaitReaction(0, laidUnderFront);

  const Json geometry = co_await evaluateScript(web, kGeometryScript);
  if (!geometry.is_object()) {
    failScenario("The card geometry is not an object: " + geometry.dump());
  }
  run.check(store.items().size() == 30 && isInteger(geometry.value("count", Json()), 30),
            "Native session and rendered fan enforce the website's 30-note capacity");
  const Json radius = geometry.value("radius", Json());
  // Looked up after the last wait before the check, so that the area and the blur view describe
  // the present layout.
  const fan::CardHitArea* hitArea = hitAreaAt(app, front->centre);
  const auto material = materialUnder(app, *front, panel.frame().height);
  run.check(isInteger(geometry.value("width", Json()), 150) &&
                isInteger(geometry.value("height", Json()), 116) && radius.is_string() &&
                radius.get<std::string>() == "12px" && hitArea != nullptr &&
                measures(hitArea->size, 150, 116) && material &&
                measures(material->size(), 150, 116),
            "Native text-card geometry matches the website at 150×116 with a 12px edge; observed " +
                geometry.dump());

  run.check(isTrue(co_await evaluateScript(web, kNoCropScript)),
            "Native transparent window does not crop the fan's outer cards or shadows");
  run.check(app.views().materialViewCount() > 0,
            "AppKit supplies behind-window blur only underneath visible fan cards");

  // Moves the pointer far off the panel, so that no card shows its hover state in the picture.
  app.pointer().updatePointerFeedback({-1000, -1000});
  co_await snapshot(web, run.folder() / "macos-notes-glass.png");
}

}  // namespace

// Flips y and keeps x, as the page counts from the top and the window from the bottom: in a view
// 600 high, a page y of 100 becomes 500. The height must be that of the panel showing the page.
Point windowPointOfPage(Point page, double viewHeight) {
  return {page.x, viewHeight - page.y};
}

Task<> smokeFirstView(SmokeRun& run) {
  ShellDoor& app = run.app();
  co_await firstView(run);

  SessionStore& store = run.store();
  // Guards the two index reads below, which are undefined on a shorter list.
  if (store.items().size() < 2) {
    failScenario("The two seed notes are missing");
  }
  // Copies, not references: the notes are used after the store has removed and added items, which
  // could leave a reference dangling.
  const InboxItem imageNote = store.items()[0];
  const InboxItem textNote = store.items()[1];
  co_await hoverAndCopy(run, imageNote, textNote);

  const std::string sample = readFile(imageNote.fileURL);
  const auto intakeLines =
      co_await checkClipboardIntake(app, std::vector<std::uint8_t>(sample.begin(), sample.end()));
  for (const std::string& line : intakeLines) {
    run.append(line);
  }

  // Removal must leave the exported file in place. The check looks for it, and arrival() reads it
  // again right after.
  store.remove(imageNote.id);
  std::error_code missing;
  run.check(std::filesystem::exists(imageNote.fileURL, missing),
            "Removed exports survive for existing file drag consumers");

  co_await arrival(run, imageNote);
  co_await capacityAndGeometry(run);
}

}  // namespace brindlet
