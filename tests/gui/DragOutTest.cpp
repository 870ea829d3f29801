// Dragging notes out of the fan onto another X client that accepts drops: the note's real file
// as a URI (and the text of a text note), the fan held open while the drag runs.

#include <algorithm>

#include "DispatchTestDelegate.h"
#include "HelperClient.h"
#include "NotePanel.h"

#ifdef BRINDLET_DROP_CLIENT

namespace brindlet::testing {
namespace {

using Json = nlohmann::json;

constexpr int kScreenHeight = 800;  // with-display.sh's screen

class DragOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness.startFan());
    harness.delegate().pointer().startLocalObservation();
  }

  // The root position of the centre of the note's card, once the open fan shows it.
  std::optional<Point> cardCentre(const std::string& id) {
    harness.delegate().fan().reveal(true, false);
    // The card has arrived once it stands still: its arrival plays from its first frame, which
    // a busy machine draws late.
    std::optional<Point> centre;
    Json last;
    runUntil(
        [&] {
          spin(0.25);  // pacing: the card stands still between two looks
          const Json box = harness.evaluate(
              harness.fan(), "(() => { const c = document.querySelector('[data-note=\"" + id +
                                 "\"]'); if (!c || c.classList.contains('is-fresh')) return null;"
                                 " const r = c.getBoundingClientRect();"
                                 " return r.width > 0 ? [r.left + r.width / 2, r.top + r.height"
                                 " / 2] : null; })()");
          const bool still = box.is_array() && box == last;
          last = box;
          if (!still) {
            return false;
          }
          const Rect frame = harness.delegate().fan().panel()->frame();
          centre = Point{frame.x + box[0].get<double>(),
                         kScreenHeight - frame.maxY() + box[1].get<double>()};
          return true;
        },
        15);
    // Without the global monitor (testing mode) nothing lets clicks back in over the cards.
    harness.delegate().fan().panel()->setIgnoresMouseEvents(false);
    return centre;
  }

  // Presses on the card, lets `startDrag` begin the drag, carries it onto the client and drops.
  std::vector<std::string> dropOntoClient(Point card, const std::function<void()>& startDrag) {
    HelperClient client({BRINDLET_DROP_CLIENT, "--at", "600,420"});
    int x = 0, y = 0, width = 0, height = 0;
    std::sscanf(client.waitForLine("ready").c_str(), "ready %d %d %d %d", &x, &y, &width, &height);
    EXPECT_GT(width, 0);

    XTestPointer pointer;
    pointer.moveTo(int(card.x), int(card.y));
    spin(0.2);  // pacing: the page sees the pointer over the card before the press
    pointer.button(true);
    spin(0.2);  // pacing: the press before the drag
    startDrag();
    // A busy web process may tell of the gesture a while later.
    EXPECT_TRUE(runUntil([&] { return harness.delegate().state().dragging(); }, 10));
    pointer.glideTo(x + width / 2, y + height / 2);
    spin(0.3);  // a fixed wait: the fan must not let go while the drag lasts
    // Held open however long the drag lasts.
    EXPECT_TRUE(harness.delegate().state().dragging());
    EXPECT_FALSE(harness.delegate().fan().dismissPending());
    pointer.button(false);
    EXPECT_FALSE(client.waitForLine("dropped", 10).empty());
    EXPECT_TRUE(runUntil([&] { return !harness.delegate().state().dragging(); }, 10));
    EXPECT_TRUE(harness.delegate().fan().dismissPending() ||
                !harness.delegate().state().expanded());
    return client.lines();
  }

  // Presses and releases on the card: a click, over before anything asks for a drag.
  void clickOn(Point card) {
    XTestPointer pointer;
    harness.evaluate(harness.fan(),
                     "(() => { window.__released = false; addEventListener('mouseup',"
                     " () => { window.__released = true; }, {capture: true, once: true});"
                     " return true; })()");
    pointer.moveTo(int(card.x), int(card.y));
    spin(0.2);  // pacing: the page sees the pointer over the card before the press
    pointer.button(true);
    spin(0.1);  // pacing: a click as a hand makes it
    pointer.button(false);
    // The click is handled before what follows it: the page has had its release.
    ASSERT_TRUE(
        runUntil([&] { return harness.evaluate(harness.fan(), "window.__released") == true; }, 10))
        << "the page never had the release";
  }

  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  DelegateHarness harness;
};

TEST_F(DragOutTest, TextNoteArrivesAsItsFileAndItsText) {
  const auto note = harness.store().addText("dragged words", "0");
  const auto card = cardCentre(note.id);
  ASSERT_TRUE(card);
  const auto lines = dropOntoClient(*card, [&] {
    harness.post(harness.fan(), {{"type", "drag"}, {"id", note.id}});
  });
  EXPECT_TRUE(has(lines, "uri " + fileURI(note.fileURL))) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has(lines, "text dragged words")) << ::testing::PrintToString(lines);
  EXPECT_EQ(note.fileURL.extension(), ".txt");
}

TEST_F(DragOutTest, ImageNoteArrivesAsItsPngFileFromThePagesGesture) {
  const auto note =
      harness.store().addPNG(pngBytes(300, 200), "Picture", "0", 300, 200, std::nullopt);
  const auto card = cardCentre(note.id);
  ASSERT_TRUE(card);
  // The page itself asks for the drag once the pressed pointer moves off the card's spot.
  XTestPointer nudge;
  const auto lines = dropOntoClient(*card, [&] {
    nudge.moveTo(int(card->x) + 12, int(card->y) + 12);
    spin(0.3);  // pacing: the client sees the pointer move over it
  });
  EXPECT_TRUE(has(lines, "uri " + fileURI(note.fileURL))) << ::testing::PrintToString(lines);
  EXPECT_EQ(note.fileURL.extension(), ".png");
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("text ", 0) == 0; }));
}

// A page that asks for the drag only after the button went up (a busy web process) starts
// nothing: a drag begun then would stay stuck to the pointer until the next click.
TEST_F(DragOutTest, ADragAskedForAfterTheButtonWentUpStartsNothing) {
  const auto note = harness.store().addText("late words", "0");
  const auto card = cardCentre(note.id);
  ASSERT_TRUE(card);
  clickOn(*card);
  harness.post(harness.fan(), {{"type", "drag"}, {"id", note.id}});
  spin(0.3);  // a fixed wait: a drag asked for after the click must not start
  EXPECT_FALSE(harness.delegate().state().dragging());
}

// A note that leaves the list while it is dragged (a clipboard picture pushing it out, say)
// keeps its file for the receiver; the file goes once the drag has ended.
TEST_F(DragOutTest, ANoteLeavingDuringItsDragKeepsItsFileUntilTheDragEnds) {
  const std::string text = "dragged then gone";
  const auto note = harness.store().addText(text, "0");
  const auto card = cardCentre(note.id);
  ASSERT_TRUE(card);
  const auto lines = dropOntoClient(*card, [&] {
    harness.post(harness.fan(), {{"type", "drag"}, {"id", note.id}});
    harness.store().discard(note.id);
    EXPECT_TRUE(std::filesystem::exists(note.fileURL));
  });
  EXPECT_TRUE(has(lines, "uri " + fileURI(note.fileURL))) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has(lines, "read " + std::to_string(text.size()))) << ::testing::PrintToString(lines);
  harness.store().finishDeletions();
  EXPECT_FALSE(std::filesystem::exists(note.fileURL));
}

TEST_F(DragOutTest, NoDragWithoutARecordedMouseEvent) {
  harness.delegate().pointer().removeEventMonitors();
  const auto note = harness.store().addText("stays", "0");
  if (harness.delegate().pointer().lastMouse()) {
    GTEST_SKIP() << "an earlier event was recorded";
  }
  harness.post(harness.fan(), {{"type", "drag"}, {"id", note.id}});
  EXPECT_FALSE(harness.delegate().state().dragging());
}

}  // namespace
}  // namespace brindlet::testing

#endif
