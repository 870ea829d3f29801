// The shell's side of the clipboard intake: a picture another application copies is stored
// from the file the intake's worker prepared, as the note addPNG would make of the same bytes,
// and arrives with its thumbnail.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "ClipboardIntake.h"
#include "DispatchTestDelegate.h"
#include "ImageFixtures.h"
#include "Pasteboard.h"
#include "PreviewCache.h"
#include "SelfCheckRunner.h"

namespace brindlet::testing {
namespace {

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(ClipboardNotesTest, CopiedPngIsStoredAsItCameAndArrivesWithItsThumbnail) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  auto& clipboard = harness.delegate().clipboard();
  clipboard.configureClipboardIntake();
  ASSERT_TRUE(clipboard.collecting()) << "image collection is on by default";
  const auto before = namesIn(harness.store().directory());
  const Bytes copied = encodedPicture(1200, 900, "png", /*noise=*/true);
  // A whole PNG is kept byte for byte: what addPNG would store of the copied bytes.
  const std::string expected(copied.begin(), copied.end());

  harness.record(harness.fan());
  // Another application's copy: not marked as our own write.
  clipboard.pasteboard().clearContents();
  clipboard.pasteboard().writePNG(copied);
  ASSERT_TRUE(runUntil([&] { return harness.store().items().size() == 1; }, 20));

  const InboxItem note = harness.store().items()[0];
  EXPECT_TRUE(fileBytes(note.fileURL) == expected) << "the note's file is not the copied PNG";
  EXPECT_EQ(note.contentHash, SessionStore::contentHash(expected));
  EXPECT_EQ((std::pair{note.width, note.height}),
            (std::pair{std::optional(1200), std::optional(900)}));
  EXPECT_TRUE(note.fileURL.filename().string().starts_with("Brindlet-"));
  // Only the note's file is new: the prepared file became it.
  auto after = namesIn(harness.store().directory());
  for (const auto& name : before) {
    after.erase(name);
  }
  EXPECT_EQ(after, std::set<std::string>{note.fileURL.filename().string()});

  // The arrival's push already carries the thumbnail the worker made.
  const auto cached = harness.delegate().previews().cached(note.fileURL);
  ASSERT_TRUE(cached);
  EXPECT_TRUE(cached->starts_with("data:image/png;base64,"));
  const auto states = harness.receivedOfType(harness.fan(), "state");
  ASSERT_FALSE(states.empty());
  const auto& first = states.front();
  EXPECT_EQ(first["expanded"], true);
  ASSERT_EQ(first["items"].size(), 1u);
  EXPECT_EQ(first["items"][0].value("preview", ""), *cached);
}

// The same picture copied three times: the first copy's file goes (off the main loop) only
// once the newest copy's file is in place, and the newest and the one handed down to it stay.
TEST(ClipboardNotesTest, ARecopiedPictureDropsTheOldestFileAndKeepsTheNewest) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  auto& clipboard = harness.delegate().clipboard();
  clipboard.configureClipboardIntake();
  const Bytes copied = encodedPicture(800, 600, "png", /*noise=*/true);
  const std::string expected(copied.begin(), copied.end());
  std::vector<std::filesystem::path> files;
  for (int copy = 0; copy < 3; ++copy) {
    clipboard.pasteboard().clearContents();
    clipboard.pasteboard().writePNG(copied);
    ASSERT_TRUE(runUntil(
        [&] {
          const auto& items = harness.store().items();
          return !items.empty() && (files.empty() || items.back().fileURL != files.back());
        },
        20));
    files.push_back(harness.store().items().back().fileURL);
  }
  ASSERT_EQ(harness.store().items().size(), 1u);
  ASSERT_TRUE(runUntil([&] { return !std::filesystem::exists(files[0]); }, 10));
  EXPECT_EQ(fileBytes(files[1]), expected);
  EXPECT_EQ(fileBytes(files[2]), expected);
}

// The system's desktop, except that another application is frontmost.
class ViewerFrontDesktop : public brindlet::Desktop {
 public:
  explicit ViewerFrontDesktop(brindlet::Desktop& real) : real_(real) {}
  Point mouseLocation() override { return real_.mouseLocation(); }
  unsigned pressedMouseButtons() override { return real_.pressedMouseButtons(); }
  std::vector<Screen> screens() override { return real_.screens(); }
  std::optional<Screen> mainScreen() override { return real_.mainScreen(); }
  std::optional<unsigned long> activeWindow() override { return real_.activeWindow(); }
  std::optional<ApplicationIdentity> frontmostApplication() override {
    return ApplicationIdentity{std::nullopt, "brindlet-test-viewer", "Brindlet-Test-Viewer"};
  }
  bool otherApplicationFillsScreen(const Rect& frame) override {
    return real_.otherApplicationFillsScreen(frame);
  }
  double now() override { return real_.now(); }
  Observation observeScreenChanges(std::function<void()> onChange) override {
    return real_.observeScreenChanges(std::move(onChange));
  }

 private:
  brindlet::Desktop& real_;
};

// Starts no check; hands the shell the desktop above.
struct ViewerFrontRunner : SelfCheckRunner {
  brindlet::Desktop& desktopFor(const std::vector<std::string>&,
                                brindlet::Desktop& system) override {
    return desktop.emplace(system);
  }
  void run(ShellDoor&) override {}
  std::optional<ViewerFrontDesktop> desktop;
};

// The clipboard reads the frontmost application from the desktop every concern reads.
TEST(ClipboardNotesTest, ACopiedPictureIsTitledWithTheFrontmostApplicationOfTheShellsDesktop) {
  ViewerFrontRunner runner;
  DelegateHarness harness(&runner);
  ASSERT_TRUE(harness.startFan());
  auto& clipboard = harness.delegate().clipboard();
  clipboard.configureClipboardIntake();
  clipboard.pasteboard().clearContents();
  clipboard.pasteboard().writePNG(encodedPicture(40, 30, "png"));
  ASSERT_TRUE(runUntil([&] { return harness.store().items().size() == 1; }, 20));
  const std::string title = harness.store().items()[0].title;
  EXPECT_EQ(title.substr(0, title.find(" · ")), "Brindlet-Test-Viewer");
}

}  // namespace
}  // namespace brindlet::testing
