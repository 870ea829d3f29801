// Floating notes through the delegate: opened from a page's "float", their size, cascade and
// limit, their own page, resize and opacity, closing by "remove", and the shared web process.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <dirent.h>
#include <gdk/gdkx.h>
#include <unistd.h>
#include <cmath>

#include <array>
#include <fstream>
#include <sstream>

#include "DispatchTestDelegate.h"
#include "FloatSession.h"
#include "HelperClient.h"
#include "NotePanelInternals.h"
#include "PanelWindowing.h"
#include "StoreError.h"
#include "WindowRest.h"

namespace brindlet::testing {
namespace {

using Json = nlohmann::json;

// Processes whose parent is this one and whose command name starts with `name`.
int childProcesses(const std::string& name) {
  int count = 0;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
      continue;
    }
    // pid (comm) state ppid ...
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
      continue;
    }
    const std::string comm = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && comm.rfind(name, 0) == 0) {
      ++count;
    }
  }
  closedir(proc);
  return count;
}

class FloatsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.startFan()); }

  Floats& floats() { return harness.delegate().floats(); }

  // Opens the note's float from the fan and waits for its page to be ready and recording.
  WebView& openFloat(const std::string& id) {
    harness.post(harness.fan(), {{"type", "float"}, {"id", id}});
    const FloatSession* session = floats().session(id);
    EXPECT_NE(session, nullptr);
    WebView& view = *session->web;
    EXPECT_TRUE(runUntil([&] { return harness.isReady(view); }, 20));
    return view;
  }

  std::string imageNote(int width, int height) {
    return harness.store().addPNG(pngBytes(8, 8), "Picture", "0", width, height, std::nullopt).id;
  }

  Rect frameOf(const std::string& id) { return floats().session(id)->panel->frame(); }

  DelegateHarness harness;
};

TEST_F(FloatsTest, TextFloatShowsTheNoteAndFollowsItsControls) {
  const auto note = harness.store().addText("floating words", "0");
  WebView& view = openFloat(note.id);
  EXPECT_EQ(floats().floatID(view), note.id);
  EXPECT_FALSE(floats().floatID(harness.fan()));
  Rect frame = frameOf(note.id);
  EXPECT_NEAR(frame.width, 320, 1);
  EXPECT_NEAR(frame.height, 220, 1);

  // Its "ready" brought the note, and the page shows the text.
  harness.record(view);
  harness.delegate().statePush().state(false);
  const auto floatNote = harness.waitForReceived(view, "floatNote");
  ASSERT_TRUE(floatNote);
  EXPECT_EQ((*floatNote)["item"]["text"], "floating words");
  EXPECT_EQ((*floatNote)["opacity"], 1.0);
  EXPECT_TRUE(runUntil([&] {
    return harness.evaluate(view, "document.querySelector('.native-float-text')?.textContent") ==
           "floating words";
  }));

  // Opening it again raises the same window.
  harness.post(harness.fan(), {{"type", "float"}, {"id", note.id}});
  EXPECT_EQ(floats().openIDs().size(), 1u);

  // The page's own controls: grow one step, fade below the limit.
  harness.evaluate(view, "document.querySelector('[aria-label=Larger]').click(), true");
  EXPECT_TRUE(runUntil([&] { return std::abs(frameOf(note.id).width - 345.6) <= 1; }, 10));
  frame = frameOf(note.id);
  EXPECT_NEAR(frame.width, 345.6, 1);
  EXPECT_NEAR(frame.height, 237.6, 1);
  harness.post(view, {{"type", "setFloatOpacity"}, {"id", note.id}, {"opacity", 0.2}});
  EXPECT_EQ(floats().session(note.id)->opacity, 0.5);
  EXPECT_NEAR(panelAlpha(*floats().session(note.id)->panel), 0.5, 0.01);
  harness.post(view, {{"type", "setFloatOpacity"}, {"id", note.id}, {"opacity", 3}});
  EXPECT_EQ(floats().session(note.id)->opacity, 1.0);

  // Its close button closes it.
  harness.evaluate(
      view, "setTimeout(() => document.querySelector('[aria-label=Close]').click(), 0), true");
  EXPECT_TRUE(runUntil([&] { return floats().openIDs().empty(); }, 2));
}

TEST_F(FloatsTest, ImageFloatsAreSizedByThePicture) {
  struct Case {
    int width, height;
    double expectedWidth, expectedHeight;
  };
  const Case cases[] = {{1600, 900, 420, 268.25}, {300, 1200, 240, 412}, {1000, 100, 420, 192}};
  for (const auto& c : cases) {
    const auto id = imageNote(c.width, c.height);
    harness.post(harness.fan(), {{"type", "float"}, {"id", id}});
    ASSERT_NE(floats().session(id), nullptr);
    // The window manager may round the frame to whole pixels.
    EXPECT_NEAR(frameOf(id).width, c.expectedWidth, 1) << c.width << "x" << c.height;
    EXPECT_NEAR(frameOf(id).height, c.expectedHeight, 1) << c.width << "x" << c.height;
    floats().closeFloat(id);
  }
}

// The full picture decodes to its whole size: the page keeps the thumbnail until the window
// shows more pixels than the thumbnail has.
TEST_F(FloatsTest, FullPictureReplacesTheThumbnailOnceTheWindowOutgrowsIt) {
  const auto id =
      harness.store().addPNG(pngBytes(1600, 1000), "Picture", "0", 1600, 1000, std::nullopt).id;
  WebView& view = openFloat(id);
  harness.record(view);
  harness.delegate().statePush().state(false);
  ASSERT_TRUE(harness.waitForReceived(view, "previewImage"));
  const std::string shows = R"JS((() => {
    const image = document.querySelector('.native-float-body img');
    const last = (type) => window.__received.filter((m) => m.type === type).pop();
    if (!image) return 'nothing';
    if (image.getAttribute('src') === last('previewImage').src) return 'full';
    if (image.getAttribute('src') === last('floatNote').item.preview) return 'thumbnail';
    return 'other';
  })())JS";
  // 400 x 226 shown, 560 x 350 kept.
  EXPECT_TRUE(runUntil([&] { return harness.evaluate(view, shows) == "thumbnail"; }, 10));

  // One step, as a click on "Larger" makes it, once the window manager has applied the last.
  GtkWidget* window = panelWindow(*floats().session(id)->panel);
  const auto step = [&](int delta) {
    harness.post(view, {{"type", "resizeFloat"}, {"id", id}, {"delta", delta}});
    ASSERT_TRUE(testing::waitUntilWindowRests(GDK_WINDOW_XDISPLAY(gtk_widget_get_window(window)),
                                              GDK_WINDOW_XID(gtk_widget_get_window(window))))
        << "the window never took its new size";
  };
  // Five steps give about 617 x 394: more than the thumbnail both ways.
  for (int count = 0; count < 4; ++count) {
    ASSERT_NO_FATAL_FAILURE(step(1));
  }
  spin(0.3);  // a fixed wait: the full picture must not come yet
  EXPECT_EQ(harness.evaluate(view, shows), "thumbnail");
  ASSERT_NO_FATAL_FAILURE(step(1));
  EXPECT_TRUE(runUntil([&] { return harness.evaluate(view, shows) == "full"; }, 10));

  // It stays through later pushes and a shrink.
  ASSERT_NO_FATAL_FAILURE(step(-1));
  harness.delegate().statePush().state(false);
  spin(0.5);  // a fixed wait: the thumbnail must not come back
  EXPECT_EQ(harness.evaluate(view, shows), "full");
}

TEST_F(FloatsTest, UnknownNoteIsReportedAndOpensNothing) {
  harness.post(harness.fan(), {{"type", "float"}, {"id", "nothing-here"}});
  EXPECT_TRUE(floats().openIDs().empty());
  EXPECT_TRUE(harness.waitForReceived(harness.fan(), "error"));
}

TEST_F(FloatsTest, NinthFloatReplacesOneAndAllShareTheFansWebProcess) {
  const int webProcessesWithFan = childProcesses("WebKitWebProces");
  std::vector<std::string> ids;
  for (int i = 0; i < 9; ++i) {
    ids.push_back(harness.store().addText("note " + std::to_string(i), "0").id);
  }
  for (int i = 0; i < 8; ++i) {
    floats().openFloat(ids[i]);
  }
  ASSERT_EQ(floats().openIDs().size(), 8u);
  const Rect sixth = frameOf(ids[5]);
  const Rect first = frameOf(ids[0]);
  EXPECT_NEAR(sixth.x, first.x, 1);  // five open: the cascade starts over
  EXPECT_NEAR(frameOf(ids[2]).x, first.x + 52, 1);

  // The map's first entry goes; the newcomer is cascaded for seven open floats.
  const std::string firstInMap = floats().openIDs().front();
  floats().openFloat(ids[8]);
  EXPECT_EQ(floats().openIDs().size(), 8u);
  EXPECT_EQ(floats().session(firstInMap), nullptr);
  EXPECT_NEAR(frameOf(ids[8]).x, first.x + 52, 1);

  for (const auto& id : floats().openIDs()) {
    EXPECT_TRUE(runUntil([&] { return harness.isReady(*floats().session(id)->web); }, 20));
  }
  EXPECT_EQ(childProcesses("WebKitWebProces"), webProcessesWithFan);

  // "remove" closes the note's float; "clearNotes" closes them all.
  const std::string removed = floats().openIDs().back();
  harness.post(harness.fan(), {{"type", "remove"}, {"id", removed}});
  EXPECT_EQ(floats().session(removed), nullptr);
  EXPECT_EQ(floats().openIDs().size(), 7u);
  harness.post(harness.fan(), {{"type", "clearNotes"}});
  EXPECT_TRUE(floats().openIDs().empty());
}

// A note's file goes when the note leaves the list, but not while its float shows it: then
// when the float closes.
TEST_F(FloatsTest, AFloatKeepsTheFileOfANoteThatLeftUntilItCloses) {
  const auto floated = harness.store().addText("floating, then pushed out", "0");
  openFloat(floated.id);
  for (int i = 0; i < int(SessionStore::capacity); ++i) {
    harness.store().addText("newer " + std::to_string(i), "0");
  }
  EXPECT_THROW(harness.store().item(floated.id), StoreError);
  EXPECT_TRUE(std::filesystem::exists(floated.fileURL));
  floats().closeFloat(floated.id);
  harness.store().finishDeletions();
  EXPECT_FALSE(std::filesystem::exists(floated.fileURL));

  // "remove" closes the float, and the file goes with the note.
  const auto removed = harness.store().items().back();
  openFloat(removed.id);
  harness.post(harness.fan(), {{"type", "remove"}, {"id", removed.id}});
  EXPECT_EQ(floats().session(removed.id), nullptr);
  harness.store().finishDeletions();
  EXPECT_FALSE(std::filesystem::exists(removed.fileURL));

  // So do "clearNotes" and every file.
  const auto cleared = harness.store().items();
  openFloat(cleared.front().id);
  harness.post(harness.fan(), {{"type", "clearNotes"}});
  harness.store().finishDeletions();
  for (const auto& note : cleared) {
    EXPECT_FALSE(std::filesystem::exists(note.fileURL)) << note.fileURL;
  }
}

TEST_F(FloatsTest, PaperHidesTheBlurAtTheNextPush) {
  const auto note = harness.store().addText("paper", "0");
  floats().openFloat(note.id);
  EXPECT_EQ(floats().session(note.id)->material->alpha(), 1);
  harness.post(harness.fan(), {{"type", "setAppearance"}, {"value", "paper"}});
  EXPECT_EQ(floats().session(note.id)->material->alpha(), 0);
  harness.post(harness.fan(), {{"type", "setAppearance"}, {"value", "graphite"}});
  EXPECT_EQ(floats().session(note.id)->material->appearance(), MaterialAppearance::darkAqua);
}

}  // namespace
}  // namespace brindlet::testing

namespace brindlet::testing {
namespace {

// The window manager moves a float by its bar: the page's mouse-down asks for the move, the
// local monitor recorded the press it starts from.
TEST(FloatMoveTest, DraggingTheBarMovesTheWindow) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  const auto note = harness.store().addText("moving", "0");
  Floats& floats = harness.delegate().floats();
  floats.openFloat(note.id);
  WebView& view = *floats.session(note.id)->web;
  ASSERT_TRUE(runUntil([&] { return harness.isReady(view); }, 20));
  // The window manager has placed it.
  ASSERT_TRUE(runUntilSteady(
      [&] {
        const Rect frame = floats.session(note.id)->panel->frame();
        return std::array<double, 4>{frame.x, frame.y, frame.width, frame.height};
      },
      0.3));
  const Rect before = floats.session(note.id)->panel->frame();
  // A spot on the bar left of its controls, in root coordinates (the screen is 800 high).
  const int x = int(before.x + 30);
  const int y = int(800 - before.maxY() + 14);

  XTestPointer pointer;
  pointer.moveTo(x, y);
  ASSERT_TRUE(runUntil(
      [&] {
        return harness.evaluate(view, "document.querySelectorAll(':hover').length > 0") == true;
      },
      10))
      << "the page never saw the pointer over the bar";
  pointer.button(true);
  EXPECT_TRUE(runUntil([&] { return floats.session(note.id)->mouseDown.has_value(); }, 10));
  pointer.glideTo(x + 120, y + 80);
  pointer.button(false);
  EXPECT_TRUE(runUntil(
      [&] { return std::abs(floats.session(note.id)->panel->frame().x - before.x - 120) <= 4; },
      10));
  spin(0.3);  // a fixed wait: the window settles where the drag left it
  const Rect after = floats.session(note.id)->panel->frame();
  EXPECT_NEAR(after.x - before.x, 120, 4);
  EXPECT_NEAR(after.y - before.y, -80, 4);
}

}  // namespace
}  // namespace brindlet::testing
