// What a person reads where nothing blurs the desktop behind our windows (most X11 desktops):
// every text of the popup, the settings window, a floating note and the fan's reading surface,
// in each appearance, judged by the window's own pixels laid over a white and a black desktop.

#include "WindowContrast.h"

#include <gdk/gdkx.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "FloatSession.h"
#include "NotePanelInternals.h"
#include "StatusItem.h"

#ifdef BRINDLET_TRAY_HOST

namespace brindlet::testing {
namespace {
using Json = nlohmann::json;

constexpr double kLeastContrast = 4.5;
const std::vector<std::string> kAppearances = {"glass", "paper", "graphite"};

class ReadableMaterialsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.startFan()); }

  AppDelegate& app() { return harness.delegate(); }

  void setAppearance(const std::string& appearance) {
    harness.post(harness.fan(), {{"type", "setAppearance"}, {"value", appearance}});
  }

  ::testing::AssertionResult shows(WebView& view, const std::string& appearance) {
    if (!runUntil([&] { return harness.isReady(view); }, 20)) {
      return ::testing::AssertionFailure() << "the page never became ready";
    }
    if (!runUntil(
            [&] {
              return harness.evaluate(view, "document.body.dataset.appearance") == appearance;
            },
            5)) {
      return ::testing::AssertionFailure() << "the page never took " << appearance;
    }
    return ::testing::AssertionSuccess();
  }

  std::optional<WindowImage> imageOf(const NotePanel& panel) {
    GdkWindow* window = gtk_widget_get_window(panelWindow(panel));
    return windowImage(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window));
  }

  // The window's pixels once the page has drawn there (they differ from `before`, and every box
  // of `boxes` shows something) and they have not changed for a second: a resized page may show
  // its old frame a while. At worst, those of the last try.
  std::optional<WindowImage> settledImage(const NotePanel& panel, const Json& boxes,
                                          const std::optional<WindowImage>& before) {
    const auto drawn = [&](const WindowImage& image) {
      if (before && image.width == before->width && image.height == before->height &&
          image.pixels == before->pixels) {
        return false;
      }
      return std::all_of(boxes.begin(), boxes.end(), [&](const Json& box) {
        const PixelBox at = pixelBox(box);
        return textContrast(image, at.x0, at.y0, at.x1, at.y1, 1.0) > 1.5 ||
               textContrast(image, at.x0, at.y0, at.x1, at.y1, 0.0) > 1.5;
      });
    };
    std::optional<WindowImage> last;
    int still = 0;
    for (int attempt = 0; attempt < 60 && still < 5; ++attempt) {
      spin(0.2);  // pacing: the picture stands still between two looks
      auto now = imageOf(panel);
      still = now && last && drawn(*now) && now->pixels == last->pixels ? still + 1 : 0;
      last = std::move(now);
    }
    return last;
  }

  // Every text under `scope` that reads below 4.5:1 over a white or a black desktop.
  // `before`: what the window showed before the page was asked for what is measured.
  std::vector<std::string> unreadable(const NotePanel& panel, WebView& view,
                                      const std::string& scope,
                                      const std::optional<WindowImage>& before = std::nullopt) {
    const Json boxes = harness.evaluate(view, textBoxesScript(scope));
    EXPECT_FALSE(boxes.empty()) << "no text under " << scope;
    const auto image = settledImage(panel, boxes, before);
    if (!image) {
      ADD_FAILURE() << "the window could not be read";
      return {};
    }
    return unreadableTexts(*image, boxes, kLeastContrast);
  }

  ChildProcess trayHost{{BRINDLET_TRAY_HOST}};
  DelegateHarness harness;
};

TEST_F(ReadableMaterialsTest, PopupAndSettingsReadOnAnyDesktopInEveryAppearance) {
  ASSERT_TRUE(runUntil(
      [&] { return app().tray().statusItem() && app().tray().statusItem()->frame(); }, 10));
  for (const std::string& appearance : kAppearances) {
    SCOPED_TRACE(appearance);
    setAppearance(appearance);

    app().tray().toggleTray();
    ASSERT_NE(app().tray().view(), nullptr);
    WebView& popup = *app().tray().view();
    ASSERT_TRUE(shows(popup, appearance));
    // The row under the pointer is highlighted: it must read as well as the others.
    const Json row = harness.evaluate(
        popup,
        "(() => { const r = document.querySelector('[role=menuitemcheckbox]')"
        ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    app().bridge().send({{"type", "pointer"}, {"x", row[0]}, {"y", row[1]}}, &popup);
    auto faults = unreadable(*app().tray().panel(), popup, "body");
    EXPECT_TRUE(faults.empty()) << "popup: " << ::testing::PrintToString(faults);
    app().tray().toggleTray();

    app().settings().openSettings("preferences");
    ASSERT_NE(app().settings().view(), nullptr);
    WebView& settings = *app().settings().view();
    ASSERT_TRUE(shows(settings, appearance));
    faults = unreadable(*app().settings().panel(), settings, "body");
    EXPECT_TRUE(faults.empty()) << "settings: " << ::testing::PrintToString(faults);
    app().settings().closeSettings();
  }
}

TEST_F(ReadableMaterialsTest, AFloatingNoteReadsOnAnyDesktopInEveryAppearance) {
  const auto note = harness.store().addText("Floating words\nand a second line", "0");
  app().floats().openFloat(note.id);
  const FloatSession* session = app().floats().session(note.id);
  ASSERT_NE(session, nullptr);
  for (const std::string& appearance : kAppearances) {
    SCOPED_TRACE(appearance);
    setAppearance(appearance);
    ASSERT_TRUE(shows(*session->web, appearance));
    const auto faults = unreadable(*session->panel, *session->web, "body");
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
}

// The reading surface lies over the cards: none of them, nor their buttons, shows through it.
TEST_F(ReadableMaterialsTest, TheReadingSurfaceHidesTheCardsAndReadsInEveryAppearance) {
  for (const char* text : {"An older note under the preview", "Another card, also under it",
                           "The front note\nread in full"}) {
    harness.store().addText(text, "0");
  }
  app().fan().pinNotes();
  WebView& fan = harness.fan();
  NotePanel& panel = *app().fan().panel();
  // The fan is open and its cards have arrived.
  ASSERT_TRUE(runUntil(
      [&] {
        return harness.evaluate(fan,
                                "!!document.querySelector('.native-fan:not(.is-collapsed) "
                                "[data-focus=true]') && document.getAnimations().length === 0") ==
               true;
      },
      10));
  for (const std::string& appearance : kAppearances) {
    SCOPED_TRACE(appearance);
    setAppearance(appearance);
    ASSERT_TRUE(shows(fan, appearance));
    auto faults = unreadable(panel, fan, "[data-focus=true]");
    EXPECT_TRUE(faults.empty()) << "front card: " << ::testing::PrintToString(faults);

    const auto closed = imageOf(panel);
    harness.evaluate(fan,
                     "document.querySelector('[data-focus=true]').dispatchEvent(new "
                     "KeyboardEvent('keydown', {key: ' ', code: 'Space', bubbles: true})); true");
    // The fan grows for the surface; the page follows the window.
    ASSERT_TRUE(runUntil(
        [&] {
          return app().state().previewing() && panel.frame().height > 360 &&
                 harness.evaluate(fan, "innerHeight") == int(panel.frame().height);
        },
        10));
    // The pointer rests on the oldest card, below the surface: its buttons show.
    const Json card = harness.evaluate(
        fan,
        "(() => { const r = document.querySelector('[data-note]').getBoundingClientRect();"
        " return [r.x + r.width / 2, r.bottom - 6]; })()");
    app().bridge().send({{"type", "pointer"}, {"x", card[0]}, {"y", card[1]}}, &fan);

    faults = unreadable(panel, fan, ".native-preview", closed);
    EXPECT_TRUE(faults.empty()) << "preview: " << ::testing::PrintToString(faults);
    // The surface's plain part: inside its rounded edge, away from its own text and buttons.
    const Json plain = harness.evaluate(fan, R"((() => {
      const preview = document.querySelector('.native-preview');
      const r = preview.getBoundingClientRect();
      const box = (b, grow) => ({ x0: Math.floor(b.left - grow), y0: Math.floor(b.top - grow),
                                  x1: Math.ceil(b.right + grow), y1: Math.ceil(b.bottom + grow) });
      const holes = [...preview.querySelectorAll('button')].map(b => box(b.getBoundingClientRect(), 2));
      const range = document.createRange();
      range.selectNodeContents(preview.querySelector('.native-preview-body'));
      for (const line of range.getClientRects()) holes.push(box(line, 2));
      return { area: box({ left: r.left + 14, top: r.top + 14, right: r.right - 14,
                           bottom: r.bottom - 14 }, 0), holes };
    })())");
    const auto image = settledImage(panel, plain["holes"], closed);
    ASSERT_TRUE(image);
    std::vector<PixelBox> holes;
    for (const Json& hole : plain["holes"]) {
      holes.push_back(pixelBox(hole));
    }
    for (const double desktop : {1.0, 0.0}) {
      EXPECT_EQ(strayPixels(*image, pixelBox(plain["area"]), holes, desktop), 0)
          << "what lies under the surface shows through it, desktop " << desktop;
    }
    harness.evaluate(fan, "dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'})); true");
    ASSERT_TRUE(runUntil([&] { return !app().state().previewing(); }, 5));
  }
}

}  // namespace
}  // namespace brindlet::testing

#endif
