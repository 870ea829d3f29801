// Real drags from a second X client (tests/dragsource) onto the drop view over a panel, driven
// with XTest: press in the source's window, move onto the panel, release.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include "DropTargetView.h"
#include "FileWriting.h"
#include "GuiTestSupport.h"
#include "HelperClient.h"
#include "MainQueue.h"
#include "NotePanel.h"
#include "NotePanelInternals.h"
#include "PagePainted.h"
#include "PrivateXConnection.h"
#include "ResidentMemory.h"
#include "ScriptAnswer.h"
#include "SessionStore.h"
#include "TemporaryFolder.h"
#include "WebView.h"
#include "WindowRest.h"

#ifdef BRINDLET_DRAG_SOURCE

namespace brindlet {
namespace {

using testing::evaluateAndWait;
using testing::fileURI;
using testing::resetResidentHighWater;
using testing::residentHighWaterKilobytes;
using testing::runUntil;
using testing::runUntilSteady;
using testing::spin;
using testing::writeFile;

struct RootRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The helper process; killed when the holder goes.
class DragSource : public testing::HelperClient {
 public:
  explicit DragSource(std::vector<std::string> arguments) : HelperClient(withProgram(arguments)) {}

  RootRect waitUntilShown() {
    RootRect rect;
    std::string line = waitForLine("ready");
    std::sscanf(line.c_str(), "ready %d %d %d %d", &rect.x, &rect.y, &rect.width, &rect.height);
    return rect;
  }

 private:
  static std::vector<std::string> withProgram(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BRINDLET_DRAG_SOURCE);
    return arguments;
  }
};

using FakePointer = brindlet::testing::XTestPointer;

void writePng(const std::filesystem::path& path, int width, int height) {
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  gdk_pixbuf_fill(image, 0x3366ccff);
  ASSERT_TRUE(gdk_pixbuf_save(image, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(image);
}

class DropTargetTest : public ::testing::Test {
 protected:
  // The panel covers the top 180 rows of the 1280 x 800 screen; drags end at (640, 60).
  static constexpr int kTargetX = 640;
  static constexpr int kTargetY = 60;

  void SetUp() override {
    panel_ = std::make_unique<NotePanel>(Rect{0, 620, 1280, 180});
    makeView();
    panel_->orderFrontRegardless();
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(panelWindow(*panel_)); }));
    ASSERT_TRUE(testing::waitUntilWindowRests(
        GDK_WINDOW_XDISPLAY(gtk_widget_get_window(panelWindow(*panel_))),
        GDK_WINDOW_XID(gtk_widget_get_window(panelWindow(*panel_)))))
        << "the window manager never let the panel rest";
  }

  // A view over the panel that records its hovering and drops.
  void makeView(decltype(DropTargetView::Callbacks::prepareNote) prepare = {},
                std::shared_ptr<PrivateXConnection> connection = nullptr) {
    view_ = std::make_unique<DropTargetView>(
        *panel_,
        DropTargetView::Callbacks{
            .onDragHoverChanged =
                [this](bool hovering) { events_.push_back(hovering ? "hover" : "unhover"); },
            .onDropped =
                [this](const std::vector<DroppedPayload>& payloads) {
                  events_.push_back("dropped");
                  payloads_ = payloads;
                },
            .prepareNote = std::move(prepare)},
        std::move(connection));
  }

  void TearDown() override {
    pointer_.button(false);
    spin(0.1);  // pacing: the release is handled before the panel goes
  }

  // Presses in the source's window, glides onto the panel, runs `whileOver`, releases, and
  // waits until the source reports the end of its drag.
  void drag(DragSource& source, const std::function<void()>& whileOver = {}) {
    RootRect from = source.waitUntilShown();
    ASSERT_GT(from.width, 0) << "the drag source did not show its window";
    pointer_.moveTo(from.x + from.width / 2, from.y + from.height / 2);
    spin(0.2);  // pacing: the source sees the pointer before the press
    pointer_.button(true);
    spin(0.2);  // pacing: the press before the drag's motion
    pointer_.glideTo(kTargetX, kTargetY);
    spin(0.3);  // pacing: the target sees the pointer at rest over it
    if (whileOver) {
      whileOver();
    }
    pointer_.button(false);
    EXPECT_FALSE(source.waitForLine("ended").empty()) << "the drag did not end";
    // The target's last events follow the source's end: they are in once no more come.
    EXPECT_TRUE(runUntilSteady([&] { return events_.size(); }, 0.3));
  }

  std::vector<std::string> events_;
  std::vector<DroppedPayload> payloads_;
  std::unique_ptr<NotePanel> panel_;
  std::unique_ptr<DropTargetView> view_;
  FakePointer pointer_;
  testing::TemporaryFolder folder_;
};

TEST_F(DropTargetTest, DroppedFilesBecomeImageAndTextPayloadsInOrder) {
  auto dir = folder_.path();
  writePng(dir / "photo.png", 64, 48);
  writeFile(dir / "notes.TXT", "  first line\nsecond\n");
  writeFile(dir / "letter.rtf", "{\\rtf1 hello}");
  std::filesystem::create_directory(dir / "folder");
  view_->arm();

  DragSource source({"--uri", fileURI(dir / "folder"), "--uri", fileURI(dir / "photo.png"), "--uri",
                     fileURI(dir / "letter.rtf"), "--uri", fileURI(dir / "notes.TXT"), "--text",
                     "not used while files yield something"});
  drag(source);

  EXPECT_EQ(events_, (std::vector<std::string>{"hover", "unhover", "dropped"}));
  ASSERT_EQ(payloads_.size(), 2u);
  const DroppedImage* image = payloads_[0].image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->title, "photo.png");
  EXPECT_EQ(image->fileStem, "photo");
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 48);
  EXPECT_EQ(image->pngData.substr(1, 3), "PNG");
  EXPECT_EQ(image->thumbnail.value().rfind("data:image/png;base64,", 0), 0u);
  ASSERT_NE(payloads_[1].text(), nullptr);
  EXPECT_EQ(payloads_[1].text()->text, "  first line\nsecond\n");
}

TEST_F(DropTargetTest, PlainTextDragBecomesOneUntrimmedTextPayload) {
  view_->arm();
  DragSource source({"--text", "  dragged words \n"});
  drag(source);

  EXPECT_EQ(events_, (std::vector<std::string>{"hover", "unhover", "dropped"}));
  ASSERT_EQ(payloads_.size(), 1u);
  ASSERT_NE(payloads_[0].text(), nullptr);
  EXPECT_EQ(payloads_[0].text()->text, "  dragged words \n");
}

TEST_F(DropTargetTest, ImageDataWithoutFileIsTitledWithItsSize) {
  writePng(folder_.path() / "web.png", 30, 20);
  view_->arm();
  DragSource source({"--image", "image/png", (folder_.path() / "web.png").string()});
  drag(source);

  ASSERT_EQ(payloads_.size(), 1u);
  const DroppedImage* image = payloads_[0].image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->title.rfind("30\u00D720 \u00B7 ", 0), 0u) << image->title;
  EXPECT_FALSE(image->fileStem.has_value());
  EXPECT_EQ(image->width, 30);
  EXPECT_EQ(image->height, 20);
}

// A FIFO with a text extension would block a reader until someone writes to it.
TEST_F(DropTargetTest, DroppedFifoIsRefusedWithoutWaitingAndTextIsTakenInstead) {
  auto fifo = folder_.path() / "pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  view_->arm();

  DragSource refused({"--uri", fileURI(fifo)});
  drag(refused);
  EXPECT_EQ(events_, (std::vector<std::string>{"hover", "unhover"}));
  EXPECT_TRUE(payloads_.empty());

  events_.clear();
  view_->arm();
  DragSource withText({"--uri", fileURI(fifo), "--text", "fallback"});
  drag(withText);
  ASSERT_EQ(payloads_.size(), 1u);
  ASSERT_NE(payloads_[0].text(), nullptr);
  EXPECT_EQ(payloads_[0].text()->text, "fallback");
}

TEST_F(DropTargetTest, DisarmedOrUnacceptableDragsReportNothing) {
  DragSource disarmed({"--text", "ignored"});
  drag(disarmed);
  EXPECT_TRUE(events_.empty());

  view_->arm();
  DragSource custom({"--custom"});
  drag(custom);
  EXPECT_TRUE(events_.empty());
}

// The fan's page lies under the view; the armed view takes the drag, not the page.
TEST_F(DropTargetTest, ArmedViewIsAboveThePanelsWebView) {
  WebView web;
  web.setNavigationPredicate([](const std::string&) { return true; });
  panel_->setContent(&web);
  web.loadFileURI(fileURI(std::filesystem::path(BRINDLET_FIXTURES_DIR) / "web/ui/index.html"));
  ASSERT_TRUE(runUntil([&] {
    return evaluateAndWait(web,
                           "document.readyState === 'complete' && "
                           "location.pathname.endsWith('/index.html')")
               .value == nlohmann::json(true);
  })) << "the page never loaded";
  ASSERT_TRUE(testing::pageDrawn(web)) << "the page never drew under the drop target";
  view_->arm();
  DragSource source({"--text", "over the page"});
  drag(source);
  ASSERT_EQ(payloads_.size(), 1u);
  EXPECT_EQ(payloads_[0].text()->text, "over the page");
  panel_->setContent(nullptr);
}

TEST_F(DropTargetTest, LeavingTheViewEndsTheHoverWithoutADrop) {
  view_->arm();
  DragSource source({"--text", "left behind"});
  drag(source, [&] {
    pointer_.glideTo(kTargetX, 500);  // below the panel
    spin(0.3);                        // pacing: the target sees the pointer at rest outside it
  });
  EXPECT_EQ(events_, (std::vector<std::string>{"hover", "unhover"}));
  EXPECT_TRUE(view_->isArmed());
  EXPECT_FALSE(view_->isReceivingDrag());
}

// The shell disarms on the left button's release, which we may see before the drop itself.
TEST_F(DropTargetTest, DisarmingDuringHoverStillDeliversThatDrop) {
  view_->arm();
  DragSource source({"--text", "kept"});
  drag(source, [&] {
    ASSERT_EQ(events_, (std::vector<std::string>{"hover"}));
    view_->disarm();
    EXPECT_TRUE(view_->isReceivingDrag());
  });
  EXPECT_EQ(events_, (std::vector<std::string>{"hover", "unhover", "dropped"}));
  EXPECT_FALSE(view_->isArmed());
  EXPECT_FALSE(view_->isReceivingDrag());

  events_.clear();
  DragSource after({"--text", "not taken"});
  drag(after);
  EXPECT_TRUE(events_.empty());
}

// A drop is read on a worker: while it is held there, the main loop turns, nothing is reported
// yet and the source has not been told the drop is over; once it is read, the payloads come and
// the source ends its drag.
TEST_F(DropTargetTest, ADropIsReadOffTheMainLoopAndFinishedOnceRead) {
  writePng(folder_.path() / "photo.png", 640, 480);
  std::atomic<bool> entered = false;
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::filesystem::path prepared;
  makeView([&](std::string_view png) {
    entered = true;
    // Bounded: a reader on the main loop would hold it here, and fail below instead of hanging.
    opened.wait_for(std::chrono::seconds(3));
    auto made = std::make_shared<PreparedPNG>(SessionStore::preparePNG(folder_.path(), png));
    prepared = made->file();
    return made;
  });
  int ticks = 0;
  ScheduledWork ticker = MainQueue::every(0.01, [&] { ++ticks; });
  view_->arm();
  DragSource source({"--uri", fileURI(folder_.path() / "photo.png")});
  RootRect from = source.waitUntilShown();
  pointer_.moveTo(from.x + from.width / 2, from.y + from.height / 2);
  spin(0.2);  // pacing: the source sees the pointer before the press
  pointer_.button(true);
  spin(0.2);  // pacing: the press before the drag's motion
  pointer_.glideTo(kTargetX, kTargetY);
  spin(0.3);  // pacing: the target sees the pointer at rest over it
  pointer_.button(false);
  ASSERT_TRUE(runUntil([&] { return entered.load(); }, 10));
  const int ticksAtEntry = ticks;
  runUntil([&] { return ticks > ticksAtEntry + 5; }, 10);
  EXPECT_GT(ticks, ticksAtEntry + 5) << "the main loop stood still while the drop was read";
  EXPECT_EQ(events_, (std::vector<std::string>{"hover"}));
  EXPECT_TRUE(view_->isReceivingDrag());
  EXPECT_FALSE(source.waitForLine("ended", 0.3).size() > 0) << "finished before it was read";

  open.set_value();
  EXPECT_FALSE(source.waitForLine("ended").empty());
  const std::vector<std::string> dropped{"hover", "unhover", "dropped"};
  runUntil([&] { return events_ == dropped; }, 10);
  EXPECT_EQ(events_, dropped);
  EXPECT_FALSE(view_->isReceivingDrag());
  ASSERT_EQ(payloads_.size(), 1u);
  ASSERT_NE(payloads_[0].image(), nullptr);
  ASSERT_TRUE(payloads_[0].image()->prepared);
  EXPECT_EQ(payloads_[0].image()->prepared->file(), prepared);
  EXPECT_TRUE(std::filesystem::exists(prepared));
}

// Text longer than a note may hold is refused as soon as the transfer passes the limit, not
// fetched whole first.
TEST_F(DropTargetTest, OversizedDragDataIsNotFetchedWhole) {
  const auto text = folder_.path() / "long.txt";
  {
    std::ofstream out(text, std::ios::binary);
    const std::string line(1023, 'w');
    for (int i = 0; i < 60 * 1024; ++i) {
      out << line << '\n';
    }
  }
  view_->arm();
  DragSource source({"--text-file", text.string()});
  resetResidentHighWater();
  const long before = residentHighWaterKilobytes();
  drag(source);
  EXPECT_LT(residentHighWaterKilobytes() - before, 20 * 1024);
  EXPECT_EQ(events_, (std::vector<std::string>{"hover", "unhover"}));
  EXPECT_TRUE(payloads_.empty());
}

// Drag messages through our private connection's relay: a list of more types than are read
// still offers the types we take among its first ones; one whose only usable type lies beyond
// them is refused, with nothing held up.
TEST_F(DropTargetTest, ALongTypeListIsReadOnlyAsFarAsItsFirstTypes) {
  writePng(folder_.path() / "photo.png", 64, 48);
  makeView({}, PrivateXConnection::open());
  view_->arm();
  const std::string bareSource =
      (std::filesystem::path(BRINDLET_DRAG_SOURCE).parent_path() / "brindlet-xdndsource").string();
  const std::string uri = fileURI(folder_.path() / "photo.png");

  const std::pair<std::vector<std::string>, bool> drags[] = {
      {{"--filler", "10", "--filler-after", "300"}, true}, {{"--filler", "300"}, false}};
  for (const auto& [fillers, taken] : drags) {
    SCOPED_TRACE(fillers.front() + " " + fillers[1]);
    events_.clear();
    payloads_.clear();
    std::vector<std::string> words{bareSource, "--at", "100,400", "--uri", uri};
    words.insert(words.end(), fillers.begin(), fillers.end());
    testing::HelperClient source(words);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(source.waitForLine("ready").c_str(), "ready %d %d %d %d", &x, &y, &width,
                          &height),
              4);
    pointer_.moveTo(x + width / 2, y + height / 2);
    spin(0.2);  // pacing: the source sees the pointer before the press
    pointer_.button(true);
    spin(0.2);  // pacing: the press before the drag's motion
    pointer_.glideTo(kTargetX, kTargetY);
    int accepted = -1;
    int milliseconds = -1;
    ASSERT_EQ(std::sscanf(source.waitForLine("status", 5).c_str(), "status %d %d", &accepted,
                          &milliseconds),
              2);
    EXPECT_EQ(accepted, taken ? 1 : 0);
    pointer_.button(false);
    EXPECT_FALSE(source.waitForLine("ended").empty()) << "the drag did not end";
    const std::vector<std::string> dropped{"hover", "unhover", "dropped"};
    if (taken) {
      runUntil([&] { return events_ == dropped; }, 10);
      EXPECT_EQ(events_, dropped);
      ASSERT_EQ(payloads_.size(), 1u);
      EXPECT_NE(payloads_[0].image(), nullptr);
    } else {
      spin(0.3);  // a fixed wait: a refused drag must not be hovered or dropped
      EXPECT_TRUE(events_.empty());
    }
  }
}

}  // namespace
}  // namespace brindlet

#endif
