// A whole drop from the desktop, end to end: another X client (tests/dragsource) starts a real
// drag under XTest's pointer, the pointer reaches the top edge, pointer tracking arms the drop
// target over the fan of a delegate running in this process outside testing mode (only there is
// the global monitor installed), the release drops the file and it becomes a note.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "Bridge.h"
#include "DelegateTestHome.h"
#include "DispatchTestDelegate.h"
#include "Drops.h"
#include "Fan.h"
#include "FileWriting.h"
#include "GuiTestSupport.h"
#include "HelperClient.h"
#include "Screens.h"
#include "SessionStore.h"
#include "Stores.h"
#include "TemporaryFolder.h"
#include "TopPanel.h"

#ifdef BRINDLET_DRAG_SOURCE

namespace brindlet {
namespace {

using testing::runUntil;
using testing::spin;

// A delegate outside testing mode (only there is the global monitor installed) and a drag
// source in another X client, its window under XTest's pointer.
class PointerDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)testing::kDelegateTestHome;
    delegate.applicationDidFinishLaunching();
    ASSERT_EQ(delegate.mode().startupEnd, StartupEnd::watchDesktop);
    ASSERT_NE(delegate.fan().view(), nullptr);
    ASSERT_TRUE(runUntil([&] { return delegate.bridge().isReady(*delegate.fan().view()); }, 20));
    delegate.stores().notes().clear();
    // The cleared store's push has reached the page after two round trips: the first lets what
    // the clearing queued on the main loop go out, the second goes behind it.
    for (int trip = 0; trip < 2; ++trip) {
      ASSERT_TRUE(testing::evaluateAndWait(*delegate.fan().view(), "true").answered)
          << "the page never answered";
    }
  }
  void TearDown() override { delegate.applicationWillTerminate(); }

  std::filesystem::path picture(const std::string& name, const std::string& png) {
    const auto path = folder.path() / name;
    testing::writeFile(path, png);
    return path;
  }

  // Starts a source offering the files and puts the pointer on it, the button still up.
  void startSource(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> words{BRINDLET_DRAG_SOURCE, "--at", "100,400"};
    for (const auto& file : files) {
      words.insert(words.end(), {"--uri", testing::fileURI(file)});
    }
    source = std::make_unique<testing::HelperClient>(words);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(source->waitForLine("ready").c_str(), "ready %d %d %d %d", &x, &y, &width,
                          &height),
              4);
    pointer.moveTo(x + width / 2, y + height / 2);
    spin(0.3);  // pacing: the source sees the pointer before the press
  }

  testing::TemporaryFolder folder{"brindlet-pointer-drop"};
  Application application;
  AppDelegate delegate{
      application, {"brindlet", "--ui-root", std::string(BRINDLET_RESOURCES_DIR) + "/NativeUI"}};
  std::unique_ptr<testing::HelperClient> source;
  testing::XTestPointer pointer;
};

TEST_F(PointerDropTest, FilesDraggedToTheTopEdgeArmTheFanAndAreStoredAsNotesInOrder) {
  const auto file = picture("harbour.png", testing::pngBytes(48, 32));
  const auto second = picture("quay.png", testing::pngBytes(30, 20, 0x102030ff));
  ASSERT_NO_FATAL_FAILURE(startSource({file, second}));
  // The source starts its drag on the press; the drag travels up to the top edge as a hand
  // moves it, and arms the drop target only there.
  pointer.button(true);
  spin(0.3);  // pacing: the source starts its drag on the press
  pointer.glideTo(640, 300);
  spin(0.2);  // a fixed wait: the drag must not arm the drop target below the edge
  EXPECT_FALSE(delegate.state().dropArmed());
  pointer.glideTo(640, 2);
  ASSERT_TRUE(runUntil([&] { return delegate.state().dropArmed(); }, 10))
      << "the drag at the top edge did not arm the drop target";
  // The source looks for the window under the pointer on its next motion.
  pointer.glideTo(660, 3);
  ASSERT_TRUE(runUntil([&] { return delegate.state().dropHovering(); }, 10))
      << "the drag never entered the drop view";
  EXPECT_TRUE(delegate.state().expanded()) << "hovering reveals the fan";
  pointer.button(false);
  EXPECT_FALSE(source->waitForLine("ended").empty()) << "the drag did not end";

  SessionStore& store = delegate.stores().notes();
  ASSERT_TRUE(runUntil([&] { return !store.items().empty(); }, 10)) << "nothing was stored";
  runUntil([&] { return store.items().size() >= 2; }, 10);
  ASSERT_EQ(store.items().size(), 2u);
  const auto& note = store.items().front();
  EXPECT_EQ(note.kind(), "image");
  EXPECT_EQ(note.title, "harbour.png");
  EXPECT_EQ(note.fileURL.filename(), "harbour.png");
  EXPECT_EQ(note.width, 48);
  EXPECT_EQ(store.items().back().fileURL.filename(), "quay.png");
  runUntil(
      [&] {
        return delegate.previews().cached(note.fileURL).has_value() &&
               !delegate.state().dropArmed();
      },
      10);
  EXPECT_TRUE(delegate.previews().cached(note.fileURL).has_value());
  EXPECT_FALSE(delegate.state().dropArmed());
  // The files written ahead by the drop's worker became the notes: nothing else is left.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(store.directory())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"harbour.png", "quay.png"}));
}

// Another program's panel along the top edge (tint2, a dock that reserves its strip): a drop
// right at the edge, on the panel, lands on the drop target and becomes a note.
TEST_F(PointerDropTest, AFileDroppedOnTheTopEdgeOverAPanelBecomesANote) {
  testing::TopPanel panel(folder.path() / "panel");
  const int panelHeight = panel.waitUntilReserved();
  ASSERT_GT(panelHeight, 0) << "the panel reserved no strip at the top";
  // The strip is reserved as we see the screen: what arming measures.
  const Rect frame = Screens::main()->frame;
  ASSERT_TRUE(runUntil([&] {
    return Screens::main()->visibleFrame.maxY() <= frame.maxY() - panelHeight + 0.5;
  })) << "the panel's strip never left the visible frame";
  ASSERT_NO_FATAL_FAILURE(startSource({picture("harbour.png", testing::pngBytes(48, 32))}));
  pointer.button(true);
  spin(0.3);  // pacing: the source starts its drag on the press
  pointer.glideTo(640, 300);
  pointer.glideTo(640, 0);
  ASSERT_TRUE(runUntil([&] { return delegate.state().dropArmed(); }, 10));
  // Along the edge, on the panel: the source looks for the window under the pointer again.
  pointer.glideTo(680, 0);
  EXPECT_TRUE(runUntil([&] { return delegate.state().dropHovering(); }, 10))
      << "the drag at the top edge never reached the drop target";
  pointer.button(false);
  EXPECT_FALSE(source->waitForLine("ended").empty()) << "the drag did not end";

  SessionStore& store = delegate.stores().notes();
  ASSERT_TRUE(runUntil([&] { return !store.items().empty(); }, 10)) << "the drop made no note";
  EXPECT_EQ(store.items().front().title, "harbour.png");
}

// A drag that ended elsewhere leaves nothing new behind: pressing later to select text near the
// top of the screen must not arm the drop target for the old drag's content.
TEST_F(PointerDropTest, AFinishedDragLeavesNothingToArmTheNextPressWith) {
  ASSERT_NO_FATAL_FAILURE(startSource({picture("harbour.png", testing::pngBytes(48, 32))}));
  pointer.button(true);
  spin(0.3);  // pacing: the source starts its drag on the press
  pointer.glideTo(600, 500);
  pointer.button(false);
  EXPECT_FALSE(source->waitForLine("ended").empty()) << "the drag did not end";
  EXPECT_FALSE(delegate.state().dropArmed());

  // A plain press and a move to the top: no drag, nothing to drop.
  pointer.moveTo(700, 600);
  spin(0.2);  // pacing: the pointer rests before the press
  pointer.button(true);
  spin(0.2);  // pacing: a press, not a drag
  pointer.glideTo(700, 2);
  spin(0.5);  // a fixed wait: the press at the edge must not arm the drop target
  EXPECT_FALSE(delegate.state().dropArmed()) << "an old drag's content armed the drop target";
  pointer.button(false);
}

}  // namespace
}  // namespace brindlet

#endif
