// Copying notes onto the desktop's clipboard, read back by another X client (xclip): a text note
// as text only, an image note as PNG and TIFF, and a note whose file vanished (or became a
// FIFO) leaving the clipboard as it was, with the error reported and no "copied".

#include <fcntl.h>

#include <algorithm>
#include <filesystem>

#include "ClipboardControl.h"
#include "DispatchTestDelegate.h"
#include "FifoReaderProbe.h"
#include "NoteTransfer.h"
#include "Pasteboard.h"
#include "messages/TransferMessages.h"

namespace brindlet::testing {
namespace {

using Json = nlohmann::json;

// What `xclip -o` prints for the clipboard in `target`, serving our side meanwhile.
std::optional<std::string> clipboard(const std::string& target) {
  std::vector<std::string> words{"xclip", "-o", "-selection", "clipboard", "-t", target};
  std::vector<char*> argv;
  for (auto& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  GPid pid = 0;
  int out = -1;
  if (!g_spawn_async_with_pipes(
          nullptr, argv.data(), nullptr,
          GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, &pid, nullptr, &out, nullptr, nullptr)) {
    ADD_FAILURE() << "xclip did not start";
    return std::nullopt;
  }
  fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
  std::string bytes;
  bool ended = false;
  runUntil(
      [&] {
        char buffer[65536];
        ssize_t got = 0;
        while ((got = read(out, buffer, sizeof buffer)) > 0) {
          bytes.append(buffer, std::size_t(got));
        }
        ended = got == 0;
        return ended;
      },
      10);
  close(out);
  int status = 0;
  waitpid(pid, &status, 0);
  g_spawn_close_pid(pid);
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return bytes;
}

std::vector<std::string> clipboardTargets() {
  std::vector<std::string> targets;
  std::istringstream lines(clipboard("TARGETS").value_or(""));
  for (std::string line; std::getline(lines, line);) {
    targets.push_back(line);
  }
  return targets;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The desktop's clipboard in place of the testing mode's private one, counting our own writes.
struct GeneralClipboard : ClipboardControl {
  Pasteboard& pasteboard() override { return *general; }
  void noteOwnWrite() override { ++syncs; }
  void configureClipboardIntake() override {}
  std::unique_ptr<Pasteboard> general = makeGeneralPasteboard();
  int syncs = 0;
};

class CopyTest : public ::testing::Test {
 protected:
  // The fan's copy messages go to a transfer of the test's own, which copies to the desktop's
  // clipboard; the rest of the delegate stays as it is.
  void SetUp() override {
    ASSERT_TRUE(harness.startFan());
    AppDelegate& delegate = harness.delegate();
    transfer = std::make_unique<NoteTransfer>(
        delegate.bridge(), delegate.fan(), delegate.fan(), ShellState::DragWriter(state), true,
        delegate.pointer(), desktopClipboard, delegate.previews());
    messages = std::make_unique<TransferMessages>(delegate.stores().notes(), delegate.fan(),
                                                  delegate.fan(), *transfer, desktopClipboard,
                                                  delegate.bridge());
    delegate.dispatch().route(MessageConcern::transfer, *messages);
  }

  void copy(const std::string& id) { harness.post(harness.fan(), {{"type", "copy"}, {"id", id}}); }

  // Declared before the harness, so they go after the delegate that routes to them.
  GeneralClipboard desktopClipboard;
  ShellState state;
  std::unique_ptr<NoteTransfer> transfer;
  std::unique_ptr<TransferMessages> messages;
  DelegateHarness harness;
  int& syncs = desktopClipboard.syncs;
};

TEST_F(CopyTest, TextNoteIsCopiedAsTextOnly) {
  const auto note = harness.store().addText("copied words ✓", "0");
  copy(note.id);
  EXPECT_TRUE(harness.waitForReceived(harness.fan(), "copied"));
  EXPECT_EQ(clipboard("UTF8_STRING"), "copied words ✓");
  const auto targets = clipboardTargets();
  EXPECT_FALSE(contains(targets, "image/png"));
  EXPECT_FALSE(contains(targets, "image/tiff"));
  EXPECT_EQ(syncs, 1);

  // "copyText" from any page: the text as it came.
  harness.post(harness.fan(), {{"type", "copyText"}, {"text", "  spaced  "}});
  EXPECT_EQ(clipboard("UTF8_STRING"), "  spaced  ");
  EXPECT_EQ(syncs, 2);
}

TEST_F(CopyTest, ImageNoteIsCopiedAsPngAndTiff) {
  const std::string png = pngBytes(64, 48);
  const auto note = harness.store().addPNG(png, "Picture", "0", 64, 48, std::nullopt);
  copy(note.id);
  EXPECT_TRUE(harness.waitForReceived(harness.fan(), "copied"));
  const auto targets = clipboardTargets();
  EXPECT_TRUE(contains(targets, "image/png"));
  EXPECT_TRUE(contains(targets, "image/tiff"));
  EXPECT_EQ(clipboard("image/png"), png);
  const auto tiff = clipboard("image/tiff").value_or("");
  ASSERT_GE(tiff.size(), 4u);
  EXPECT_TRUE(tiff.compare(0, 4, "II*\0", 4) == 0 || tiff.compare(0, 4, "MM\0*", 4) == 0);
}

TEST_F(CopyTest, VanishedFileKeepsTheClipboardAndReportsTheError) {
  harness.post(harness.fan(), {{"type", "copyText"}, {"text", "before"}});
  ASSERT_EQ(clipboard("UTF8_STRING"), "before");
  const auto note = harness.store().addPNG(pngBytes(8, 8), "Gone", "0", 8, 8, std::nullopt);
  std::filesystem::remove(note.fileURL);
  harness.record(harness.fan());
  copy(note.id);
  EXPECT_TRUE(harness.waitForReceived(harness.fan(), "error"));
  EXPECT_TRUE(harness.receivedOfType(harness.fan(), "copied").empty());
  EXPECT_EQ(clipboard("UTF8_STRING"), "before");
}

// A FIFO put in place of the note's file must not hold the main loop in open(): the copy is
// refused at once.
TEST_F(CopyTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaitingForAWriter) {
  harness.post(harness.fan(), {{"type", "copyText"}, {"text", "before"}});
  ASSERT_EQ(clipboard("UTF8_STRING"), "before");
  const auto note = harness.store().addPNG(pngBytes(8, 8), "Piped", "0", 8, 8, std::nullopt);
  FifoReaderProbe probe(note.fileURL, 0.5, 3.0);
  ASSERT_TRUE(probe.made());
  harness.record(harness.fan());
  copy(note.id);
  EXPECT_TRUE(harness.waitForReceived(harness.fan(), "error"));
  EXPECT_FALSE(probe.sawReader());
  EXPECT_TRUE(harness.receivedOfType(harness.fan(), "copied").empty());
  EXPECT_EQ(clipboard("UTF8_STRING"), "before");
}

}  // namespace
}  // namespace brindlet::testing

namespace brindlet::testing {
namespace {

// With the application's own pasteboard and a running intake: our copy is not a new note.
TEST(CopyIntakeTest, CopiedImageIsNotCollectedAgain) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  harness.delegate().clipboard().configureClipboardIntake();
  ASSERT_TRUE(harness.delegate().clipboard().collecting()) << "image collection is on by default";
  const auto note = harness.store().addPNG(pngBytes(64, 48), "Picture", "0", 64, 48, std::nullopt);
  harness.post(harness.fan(), {{"type", "copy"}, {"id", note.id}});
  EXPECT_TRUE(harness.waitForReceived(harness.fan(), "copied"));
  spin(2.0);  // nothing must come of it: the owner changes of the copy reach the intake
  // Collected again, the same picture would replace the note with a new one.
  ASSERT_EQ(harness.store().items().size(), 1u);
  EXPECT_EQ(harness.store().items().front().id, note.id);
}

}  // namespace
}  // namespace brindlet::testing
