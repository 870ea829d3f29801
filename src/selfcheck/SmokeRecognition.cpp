/*
 * Checks text recognition on a drawn image, then the quick-note composer, then the global hot
 * keys. Recognition stores its image as a note, and the composer part clears the store afterwards,
 * because the button it clicks belongs to the empty fan. Button positions travel from page
 * coordinates to window coordinates for the click and on to screen coordinates for the hit test.
 * The hot-key check returns finished lines, which are added to the run as they are.
 */
#include "SmokeRecognition.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "HotKeyCheck.h"
#include "Image.h"
#include "NotePanel.h"
#include "PanelMouse.h"
#include "Reactions.h"
#include "SessionStore.h"
#include "ShellDoor.h"
#include "SmokeFirstView.h"
#include "SmokeRun.h"
#include "Snapshots.h"
#include "StoreError.h"
#include "TextImage.h"
#include "TextRecognition.h"
#include "Version.h"

namespace brindlet {
namespace {

using Json = nlohmann::json;

// The result is in page coordinates; the callers convert it before using it on the panel.
const char* const kButtonCentreScript =
    "(()=>{const r=document.querySelector('.native-empty-add').getBoundingClientRect();return "
    "{x:r.x+r.width/2,y:r.y+r.height/2}})()";
const char* const kComposerScript =
    "!!document.querySelector('[data-native-region=__composer] textarea')";
const char* const kEscapeScript =
    "dispatchEvent(new KeyboardEvent('keydown',{key:'Escape',bubbles:true}))";

bool isTrue(const Json& value) {
  return value.is_boolean() && value.get<bool>();
}

// The text recognition finds in the file; its failure is thrown.
Task<std::string> recognize(TextRecognition& recognition, const std::filesystem::path& file) {
  CallbackAwaitable<TextRecognition::Result> recognizing(
      [&recognition, file](std::function<void(TextRecognition::Result)> done) {
        recognition.recognize(file, std::move(done));
      });
  TextRecognition::Result result = co_await recognizing;
  // Rethrowing the stored error lets a failed recognition end the stretch instead of passing for
  // empty text.
  if (!result.succeeded()) {
    std::rethrow_exception(result.error);
  }
  co_return result.text;
}

// Either word is enough, so "Hello 2O26" passes on its first word. Digits have no case, so the
// second search uses the original text.
bool recognizedHelloOr2026(const std::string& text) {
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper.find("HELLO") != std::string::npos || text.find("2026") != std::string::npos;
}

Task<> recognition(SmokeRun& run) {
  ShellDoor& app = run.app();
  const auto image = drawTextImage(320, 100, "HELLO 2026", 36, 30, 32);
  if (!image) {
    throw StoreError::invalidImage();
  }
  // Kept in a named variable because the string_view below points into its bytes.
  const ImageBytes png = imagePNG(*image);
  const InboxItem note = run.store().addPNG(
      std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), "OCR Test",
      displayID(app.fan().activeScreen()), std::nullopt, std::nullopt, std::nullopt);
  // Owned by this coroutine's frame, so the service lives until recognition has finished.
  auto service = std::make_unique<TextRecognition>();
  const std::string recognized = co_await recognize(*service, note.fileURL);
  run.check(recognizedHelloOr2026(recognized),
            "Local Vision OCR extracts text from an image note offline; recognized=" + recognized);
}

// The quick-note button's centre in window coordinates, when the page shows it.
Task<std::optional<Point>> buttonPoint(WebView& web, NotePanel& panel) {
  const Json centre = co_await evaluateScript(web, kButtonCentreScript);
  if (!centre.is_object() || !centre.value("x", Json()).is_number() ||
      !centre.value("y", Json()).is_number()) {
    co_return std::nullopt;
  }
  co_return windowPointOfPage({centre["x"].get<double>(), centre["y"].get<double>()},
                              panel.frame().height);
}

// Whether the panel takes clicks over the button, from the shell's current hit areas. The test
// leaves the panel's input shape as the hit test sets it.
Task<bool> buttonIsHitArea(ShellDoor& app, WebView& web, NotePanel& panel) {
  // Adding the frame's origin turns the window point into a screen point: origin (100, 40) and
  // point (180, 200) give (280, 240).
  const auto point = co_await buttonPoint(web, panel);
  if (!point) {
    co_return false;
  }
  const Rect frame = panel.frame();
  app.pointer().updatePointerHitTest({frame.x + point->x, frame.y + point->y});
  co_return !panel.ignoresMouseEvents();
}

Task<bool> composerOpen(ShellDoor& app, WebView& web) {
  // The shell's state is tested first, so the page is not queried before composing has begun.
  if (!app.state().composing()) {
    co_return false;
  }
  co_return co_await scriptIsTrue(web, kComposerScript);
}

Task<> composer(SmokeRun& run) {
  ShellDoor& app = run.app();
  WebView& web = run.web();
  NotePanel& panel = run.panel();
  // The store must be empty before the page is given its state, or the empty-state button would
  // not be drawn.
  run.store().clear();
  app.page().clearPreviews();
  app.page().state(false);
  // The page draws its empty state and reports where its button is; the shell takes clicks
  // there from that report on.
  const auto buttonTakesClicks = [&app, &web, &panel] { return buttonIsHitArea(app, web, panel); };
  co_await awaitPageReaction(0.5, buttonTakesClicks);

  // The centre is read again once the wait is over, and here an unusable result ends the run
  // instead of meaning "not yet".
  const Json centre = co_await evaluateScript(web, kButtonCentreScript);
  if (!centre.is_object() || !centre.value("x", Json()).is_number() ||
      !centre.value("y", Json()).is_number()) {
    failScenario("The quick-note button's centre is not a point: " + centre.dump());
  }
  // This local hides the function of the same name from here to the end of composer().
  const Point buttonPoint = windowPointOfPage(
      {centre["x"].get<double>(), centre["y"].get<double>()}, panel.frame().height);
  const Rect frame = panel.frame();
  // Repeats the hit test at the very point that is clicked below.
  app.pointer().updatePointerHitTest({frame.x + buttonPoint.x, frame.y + buttonPoint.y});
  run.check(!panel.ignoresMouseEvents(),
            "Empty-state Quick Note button registers as an interactive native hit area");

  // Press and release go to the same point, with a pause after each for the page to handle it.
  for (const auto type : {PanelMouseEvent::leftMouseDown, PanelMouseEvent::leftMouseUp}) {
    if (!sendPanelMouseEvent(panel, web, type, buttonPoint)) {
      failScenario("The note panel cannot take a click");
    }
    co_await sleepFor(0.12);
  }
  const auto composing = [&app, &web] { return composerOpen(app, web); };
  co_await awaitPageReaction(0, composing);
  const Json open = co_await evaluateScript(web, kComposerScript);
  run.check(isTrue(open) && app.state().composing(),
            "Clicking the empty-state Quick Note button in real WKWebView opens the composer");

  co_await evaluateScript(web, kEscapeScript);
  const auto closed = [&app] { return !app.state().composing(); };
  co_await awaitReaction(0.15, closed);
  run.check(!app.state().composing(), "Escape closes the Quick Note composer");
}

}  // namespace

Task<> smokeRecognitionComposerAndHotKeys(SmokeRun& run) {
  co_await recognition(run);
  co_await composer(run);
  // The lines are taken by reference so they can be moved out, and go through append because check
  // would put another "PASS: " in front.
  for (std::string& line : checkHotKeyTransaction()) {
    run.append(std::move(line));
  }
}

}  // namespace brindlet
