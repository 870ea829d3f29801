// The clipboard-intake check against an in-process delegate in testing mode: its six lines with
// the shell's own intake replaced and its own copy synchronised, and failures (an image that
// arrives after the start, an image file that cannot be written) that end the check with
// its error, the intake removed and the pasteboard emptied.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ClipboardIntake.h"
#include "DelegateIntakeCheck.h"
#include "DispatchTestDelegate.h"
#include "FileContents.h"
#include "MainQueue.h"
#include "Pasteboard.h"
#include "SystemError.h"
#include "Task.h"

namespace brindlet::testing {
namespace {

struct Outcome {
  bool done = false;
  std::exception_ptr error;
  std::vector<std::string> lines;
};

Task<void> collect(Task<std::vector<std::string>> check, std::shared_ptr<Outcome> outcome) {
  outcome->lines = co_await std::move(check);
}

std::shared_ptr<Outcome> runToEnd(Task<std::vector<std::string>> check) {
  auto outcome = std::make_shared<Outcome>();
  launch(collect(std::move(check), outcome), [outcome](std::exception_ptr error) {
    outcome->error = error;
    outcome->done = true;
  });
  EXPECT_TRUE(runUntil([&] { return outcome->done; }, 20)) << "the check never ended";
  return outcome;
}

std::vector<std::uint8_t> bytesOf(const std::string& png) {
  return {png.begin(), png.end()};
}

class IntakeCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.startFan()); }

  Pasteboard& pasteboard() { return harness.delegate().clipboard().pasteboard(); }

  // What the pasteboard offers as an image, read the way the intake reads it.
  std::optional<PasteboardImage> imageOnPasteboard() {
    bool answered = false;
    std::optional<PasteboardImage> image;
    pasteboard().readImage([&](std::optional<PasteboardImage> found) {
      image = std::move(found);
      answered = true;
    });
    EXPECT_TRUE(runUntil([&] { return answered; }, 5));
    return image;
  }

  void expectCleanedUp() {
    EXPECT_EQ(harness.delegate().clipboard().clipboardIntake(), nullptr);
    EXPECT_FALSE(imageOnPasteboard());
  }

  DelegateHarness harness;
  const std::vector<std::uint8_t> sample = bytesOf(pngBytes(48, 32));
};

TEST_F(IntakeCheckTest, PassesInPlaceOfTheShellsIntakeAndLeavesTheSlotEmpty) {
  // A running intake of the shell's own would collect the check's new image as a note.
  harness.delegate().clipboard().configureClipboardIntake();
  ASSERT_TRUE(harness.delegate().clipboard().collecting());

  const auto outcome = runToEnd(checkClipboardIntake(harness.delegate(), sample));

  ASSERT_FALSE(outcome->error);
  EXPECT_EQ(outcome->lines,
            (std::vector<std::string>{
                "PASS: Clipboard image intake ignores the launch clipboard",
                "PASS: Ordinary copied text is not collected automatically",
                "PASS: File URLs and newly saved files are not imported",
                "PASS: A new clipboard image is received once",
                "PASS: Copying a native note does not feed it back into the inbox",
                "PASS: Turning automatic intake off stops receiving clipboard images"}));
  expectCleanedUp();
  EXPECT_TRUE(harness.store().items().empty()) << "the test note is removed, nothing collected";
  const auto imageFile = *harness.delegate().testingDataRoot() / "image-file.png";
  EXPECT_EQ(readFileContents(imageFile), std::string(sample.begin(), sample.end()));

  // The next configuration makes a new intake of the shell's own.
  harness.delegate().clipboard().configureClipboardIntake();
  EXPECT_TRUE(harness.delegate().clipboard().collecting());
}

TEST_F(IntakeCheckTest, AnImageArrivingAfterTheStartFailsTheFirstExpectation) {
  // Another application copies an image while the check waits on the launch clipboard.
  ScheduledWork copyDuringWait = MainQueue::asyncAfter(0.1, [&] {
    pasteboard().clearContents();
    pasteboard().writePNG(bytesOf(pngBytes(20, 20, 0xff0000ff)));
  });

  const auto outcome = runToEnd(checkClipboardIntake(harness.delegate(), sample));

  ASSERT_TRUE(outcome->error);
  try {
    std::rethrow_exception(outcome->error);
  } catch (const SystemError& error) {
    EXPECT_EQ(error.domain(), "Brindlet.IntakeSmoke");
    EXPECT_EQ(error.code(), 1);
    EXPECT_STREQ(error.what(), "Clipboard image intake ignores the launch clipboard");
  }
  EXPECT_TRUE(outcome->lines.empty());
  expectCleanedUp();
}

TEST_F(IntakeCheckTest, AnImageFileThatCannotBeWrittenEndsTheCheckWithTheWriteError) {
  IntakeCheckNeighbours shell = intakeCheckNeighbours(harness.delegate());
  shell.testingDataRoot = shell.testingDataRoot / "missing-folder";

  const auto outcome = runToEnd(checkClipboardIntake(std::move(shell), sample));

  ASSERT_TRUE(outcome->error);
  try {
    std::rethrow_exception(outcome->error);
  } catch (const SystemError& error) {
    EXPECT_NE(error.domain(), "Brindlet.IntakeSmoke");
    EXPECT_NE(std::string(error.what()).find("image-file.png"), std::string::npos) << error.what();
  }
  expectCleanedUp();
}

}  // namespace
}  // namespace brindlet::testing
