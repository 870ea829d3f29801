#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "NavigationLock.h"
#include "NotePanel.h"
#include "PagePainted.h"
#include "ScriptAnswer.h"
#include "WebView.h"

// The floating-note page of resources/NativeUI in the real WebKit: what it shows of a
// "floatNote" and what each of its controls posts.

namespace brindlet {
namespace {

using nlohmann::json;
using testing::evaluateAndWait;
using testing::fileURI;
using testing::runUntil;
using testing::spin;

const std::filesystem::path kPageRoot = std::filesystem::path(BRINDLET_RESOURCES_DIR) / "NativeUI";

// A 1 x 1 PNG.
const std::string kPixel =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAE"
    "hQGAhKmMIQAAAABJRU5ErkJggg==";

json floatNote(const json& item) {
  return {{"type", "floatNote"}, {"item", item},           {"appearance", "glass"},
          {"locale", "en"},      {"reducedMotion", false}, {"platform", "macos"},
          {"opacity", 0.8}};
}

class NativeUiFloatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.setContent(&view);
    panel.orderFrontRegardless();
    view.setOnMessage([this](const json& body, bool) { posts.push_back(body); });
    view.setNavigationPredicate(
        [](const std::string& uri) { return isNavigationAllowed(uri, kPageRoot); });
    view.loadFileURI(fileURI(kPageRoot / "index.html", "mode=float"));
    ASSERT_TRUE(runUntil([&] { return !posts.empty(); }, 15));
    ASSERT_EQ(posts.front(), (json{{"type", "ready"}}));
  }

  void TearDown() override { panel.close(); }

  json eval(const std::string& script) {
    auto answer = evaluateAndWait(view, script);
    EXPECT_TRUE(answer.answered);
    EXPECT_TRUE(answer.value) << script;
    return answer.value.value_or(json());
  }

  void receive(const json& message) {
    view.callReceive(message);
    eval("true");  // scripts run in order: the message's has run
    // What the page starts from it (pictures, layout) is drawn.
    ASSERT_TRUE(testing::pageDrawn(view));
  }

  NotePanel panel{Rect{100, 100, 320, 260}};
  WebView view;
  std::vector<json> posts;
};

TEST_F(NativeUiFloatTest, ShowsItsNoteAndItsFullPicture) {
  receive(floatNote(
      {{"id", "t1"}, {"kind", "text"}, {"title", "Line one"}, {"text", "Line one\nLine two"}}));
  EXPECT_EQ(eval("document.querySelector('.native-float-text').textContent"), "Line one\nLine two");
  EXPECT_EQ(eval("document.querySelector('.native-float-title').textContent"), "Line one");
  EXPECT_EQ(eval("document.querySelector('.native-float-opacity').value"), "80");
  // Text has nothing to recognize.
  EXPECT_EQ(eval("document.querySelector('[aria-label=\"Recognize text\"]').hidden"), true);

  receive(floatNote(
      {{"id", "i1"}, {"kind", "image"}, {"title", "Shot"}, {"preview", kPixel + "#thumb"}}));
  EXPECT_EQ(eval("document.querySelector('.native-float-body img').getAttribute('src')"),
            kPixel + "#thumb");
  EXPECT_EQ(eval("!!document.querySelector('.native-float-text')"), false);
  // Only the picture of this window's note replaces the thumbnail, and it stays.
  receive({{"type", "previewImage"}, {"id", "other"}, {"src", kPixel + "#other"}});
  receive({{"type", "previewImage"}, {"id", "i1"}, {"src", kPixel + "#full"}});
  receive(floatNote(
      {{"id", "i1"}, {"kind", "image"}, {"title", "Shot"}, {"preview", kPixel + "#thumb"}}));
  EXPECT_EQ(eval("document.querySelector('.native-float-body img').getAttribute('src')"),
            kPixel + "#full");
}

TEST_F(NativeUiFloatTest, EveryControlPostsWithTheNotesId) {
  receive(floatNote({{"id", "i1"}, {"kind", "image"}, {"title", "Shot"}, {"preview", kPixel}}));
  struct Case {
    std::string script;
    json expected;
  };
  auto press = [](const std::string& label) {
    return "document.querySelector('[aria-label=\"" + label + "\"]').click()";
  };
  const std::vector<Case> cases = {
      {press("Smaller"), {{"type", "resizeFloat"}, {"id", "i1"}, {"delta", -1}}},
      {press("Larger"), {{"type", "resizeFloat"}, {"id", "i1"}, {"delta", 1}}},
      {press("Copy"), {{"type", "copy"}, {"id", "i1"}}},
      {press("Recognize text"), {{"type", "ocr"}, {"id", "i1"}}},
      {press("Close"), {{"type", "closeFloat"}, {"id", "i1"}}},
      {"(()=>{const o=document.querySelector('.native-float-opacity');o.value='70';"
       "o.dispatchEvent(new Event('input'))})()",
       {{"type", "setFloatOpacity"}, {"id", "i1"}, {"opacity", 0.7}}},
      {"document.querySelector('.native-float-title').dispatchEvent(new MouseEvent('mousedown',"
       "{bubbles:true,button:0}))",
       {{"type", "moveFloat"}, {"id", "i1"}}},
  };
  for (const Case& c : cases) {
    const size_t before = posts.size();
    eval("(() => { " + c.script + "; return true; })()");
    ASSERT_TRUE(runUntil([&] { return posts.size() > before; }, 2)) << c.script;
    EXPECT_EQ(posts.back(), c.expected);
  }
  // A press on a control is no move.
  const size_t before = posts.size();
  eval(
      "document.querySelector('[aria-label=Copy]').dispatchEvent(new MouseEvent('mousedown',"
      "{bubbles:true,button:0})); true");
  spin(0.2);  // a fixed wait: a press on a control must not post
  EXPECT_EQ(posts.size(), before);
}

// The narrowest float (a small picture's) has a bar of five buttons and the opacity slider: the
// slider yields its room to a long title first, and keeps it beside a short one.
TEST_F(NativeUiFloatTest, TheTitleTakesTheBarsRoomBeforeTheSlider) {
  panel.setFrame(Rect{100, 100, 240, 192});
  ASSERT_TRUE(runUntil([&] { return eval("innerWidth") == 240; }, 5));
  const std::string widths =
      "[...document.querySelectorAll('.native-float-title, .native-float-opacity')]"
      ".map(e => Math.round(e.getBoundingClientRect().width))";
  receive(floatNote({{"id", "i1"},
                     {"kind", "image"},
                     {"title", "interesting picture of a cat"},
                     {"preview", kPixel}}));
  // 240 less the bar's padding (16), five buttons (110), six gaps (24) and the shortest slider.
  EXPECT_EQ(eval(widths), json({66, 24}));
  receive(floatNote({{"id", "i1"}, {"kind", "image"}, {"title", "Shot"}, {"preview", kPixel}}));
  EXPECT_EQ(eval(widths)[1], 56);
}

TEST_F(NativeUiFloatTest, ShowsWhatRecognitionFound) {
  receive(floatNote({{"id", "i1"}, {"kind", "image"}, {"title", "Shot"}, {"preview", kPixel}}));
  const std::string shown =
      "(()=>{const o=document.querySelector('.native-float-ocr');"
      "return o.hidden ? null : o.textContent})()";
  receive({{"type", "ocrResult"}, {"id", "other"}, {"text", "not mine"}});
  EXPECT_EQ(eval(shown), json());
  receive({{"type", "ocrResult"}, {"id", "i1"}, {"text", "HELLO 2026"}});
  EXPECT_EQ(eval(shown), "HELLO 2026");
  receive({{"type", "ocrResult"}, {"id", "i1"}, {"text", ""}, {"error", "No text found"}});
  EXPECT_EQ(eval(shown), "No text found");
}

}  // namespace
}  // namespace brindlet
