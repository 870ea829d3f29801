// The capture's decisions against a scripted desktop: which source is read, what is reported,
// and how the PRIMARY fallback polls. Runs the GLib main loop; needs no display.

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainLoopRun.h"
#include "SelectedTextCapture.h"

namespace brindlet {
namespace {

using testing::runUntil;

// Stands for some other application's process; the capture takes a different route when the
// frontmost process is this one.
constexpr int kOtherProcess = 4242;

// The state a test shares with ScriptedSources: the test sets what the desktop would report, and
// the counters and lists record what the capture asked for.
struct ScriptedDesktop {
  std::optional<int> frontmost = kOtherProcess;
  bool trusted = true;
  // Holds one element per accessibilityTrusted call, true where the call was allowed to ask the
  // user.
  std::vector<bool> trustPrompts;
  FocusedSelection focused;
  int focusedReads = 0;
  bool modifiersDown = false;
  std::vector<SelectionSources::TextHandler> requests;  // unanswered PRIMARY requests
  // Counts requests ever made, whereas the list above shrinks as they are answered.
  int requestCount = 0;

  // Answers the oldest request first. The handler is moved out and erased before it runs, so a new
  // request made from inside it could not disturb the list while it is being changed.
  void answer(std::optional<std::string> text) {
    ASSERT_FALSE(requests.empty());
    auto handler = std::move(requests.front());
    requests.erase(requests.begin());
    handler(std::move(text));
  }
};

class ScriptedSources : public SelectionSources {
 public:
  explicit ScriptedSources(ScriptedDesktop& desktop) : desktop_(desktop) {}
  std::optional<int> frontmostProcessId() override { return desktop_.frontmost; }
  bool accessibilityTrusted(bool prompt) override {
    desktop_.trustPrompts.push_back(prompt);
    return desktop_.trusted;
  }
  FocusedSelection focusedSelection(int processId) override {
    // A focused read is expected only for the other application, never for this process.
    EXPECT_EQ(processId, kOtherProcess);
    ++desktop_.focusedReads;
    return desktop_.focused;
  }
  bool commandModifiersDown() override { return desktop_.modifiersDown; }
  void requestSelectedText(TextHandler done) override {
    ++desktop_.requestCount;
    // The handler is kept, not called, so the test decides when an answer arrives, or that none
    // does.
    desktop_.requests.push_back(std::move(done));
  }

 private:
  // Held by reference, so the desktop must outlive the capture that owns these sources.
  ScriptedDesktop& desktop_;
};

class SelectedTextCaptureFlowTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so desktop already exists when
  // makeCapture binds it to the sources.
  SelectedTextCaptureFlowTest() : capture(makeCapture()) {}

  // A capture of the scripted desktop that keeps what is pinned and the errors reported.
  std::unique_ptr<SelectedTextCapture> makeCapture(
      std::function<void(SelectedTextCapture::PageSelectionHandler)> readPageSelection = {}) {
    return std::make_unique<SelectedTextCapture>(
        SelectedTextCapture::Callbacks{
            .readPageSelection = std::move(readPageSelection),
            .pinSelection = [this](const std::string& text) { pinned.push_back(text); },
            .selectionError =
                [this](const SelectionError& error) {
                  EXPECT_EQ(error.domain(), "Brindlet.Selection");
                  EXPECT_EQ(error.code(), 1);
                  // An error's description is expected to equal its key, so recording the key
                  // alone loses nothing.
                  EXPECT_EQ(error.description(), *error.errorKey());
                  errors.push_back(*error.errorKey());
                  chineseTexts.push_back(error.chineseText());
                }},
        std::make_unique<ScriptedSources>(desktop));
  }

  // Runs the main loop until the fallback stops, and returns false if the time runs out first.
  // Twenty polls of 50 ms take about 1 s, well within the default of 3 s.
  bool fallbackEnds(double seconds = 3) {
    return runUntil([&] { return !capture->collectingText(); }, seconds);
  }

  // Keep this declared before capture: it is then created earlier and destroyed later than the
  // sources that refer to it.
  ScriptedDesktop desktop;
  std::unique_ptr<SelectedTextCapture> capture;
  std::vector<std::string> pinned;
  std::vector<std::string> errors;
  std::vector<std::string> chineseTexts;
};

using Kind = FocusedSelection::Kind;

TEST_F(SelectedTextCaptureFlowTest, FocusedElementOutcomes) {
  struct Case {
    const char* name;
    FocusedSelection focused;
    std::vector<std::string> pinned;
    std::vector<std::string> errors;
    bool fallback;
  };
  // The unreadable case must stay last. It leaves a fallback running, and a further press would be
  // ignored while that runs.
  std::vector<Case> cases = {
      {"text, untrimmed", {Kind::text, "  two words\n"}, {"  two words\n"}, {}, false},
      // Blank text is the note store's to refuse, with its own error.
      {"only spaces", {Kind::text, "   "}, {"   "}, {}, false},
      {"empty selection", {Kind::text, ""}, {}, {"err.selectText"}, false},
      {"password field", {Kind::secure, "ignored"}, {}, {"err.selectOrdinary"}, false},
      {"unreadable", {Kind::unreadable, ""}, {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pinned.clear();
    errors.clear();
    desktop.focused = c.focused;
    capture->collectSelectedText();
    // Checked without running the main loop, so the outcomes of the focused element have to arrive
    // within the call itself.
    EXPECT_EQ(pinned, c.pinned);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(capture->collectingText(), c.fallback);
  }
  // Trusted already: nothing to ask for.
  EXPECT_EQ(desktop.trustPrompts, std::vector<bool>(cases.size(), false));
}

// PRIMARY needs no permission: without accessibility the first press still collects, and
// nothing asks for accessibility.
TEST_F(SelectedTextCaptureFlowTest, UntrustedPressReadsPrimaryWithoutAskingForAccessibility) {
  desktop.trusted = false;
  capture->collectSelectedText();
  // The request is made from the main loop, not within the press, so the test waits for it before
  // answering.
  ASSERT_TRUE(runUntil([&] { return !desktop.requests.empty(); }, 1));
  desktop.answer("  terminal line\n");
  ASSERT_TRUE(fallbackEnds());
  EXPECT_EQ(pinned, std::vector<std::string>{"  terminal line\n"});
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(desktop.focusedReads, 0);
  EXPECT_EQ(desktop.trustPrompts, std::vector<bool>{false}) << "accessibility was asked for";
}

TEST_F(SelectedTextCaptureFlowTest, UntrustedPressWithNothingInPrimaryAsksForAccessibility) {
  desktop.trusted = false;
  capture->collectSelectedText();
  ASSERT_TRUE(fallbackEnds());  // never answered
  EXPECT_TRUE(pinned.empty());
  EXPECT_EQ(errors, std::vector<std::string>{"err.accessibility"});
  ASSERT_EQ(chineseTexts.size(), 1u);
  EXPECT_NE(chineseTexts[0].find("Brindlet"), std::string::npos) << "names this application";
  EXPECT_EQ(desktop.focusedReads, 0);
  // The first query only looks; the second, once the polls have found nothing, is the one that may
  // ask the user.
  EXPECT_EQ(desktop.trustPrompts, (std::vector<bool>{false, true}));

  errors.clear();
  desktop.trustPrompts.clear();
  // Without a frontmost application the capture stops before it even queries the permission, so
  // both lists stay empty.
  desktop.frontmost.reset();
  capture->collectSelectedText();
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(desktop.trustPrompts.empty()) << "no frontmost application: silently nothing";
}

TEST_F(SelectedTextCaptureFlowTest, OwnPageSelectionWhenWeAreFrontmost) {
  std::vector<SelectedTextCapture::PageSelectionHandler> reads;
  // With this process frontmost the capture reads the page's selection through the callback and
  // leaves accessibility alone.
  desktop.frontmost = int(getpid());
  capture = makeCapture(
      [&](SelectedTextCapture::PageSelectionHandler done) { reads.push_back(std::move(done)); });

  // A page read that is still pending does not block the next one, so four presses give four
  // handlers.
  for (int i = 0; i < 4; ++i) {
    capture->collectSelectedText();
  }
  ASSERT_EQ(reads.size(), 4u);
  reads[0](std::string());  // empty selection: nothing at all
  reads[1](std::nullopt);   // script error or a non-string result: nothing
  reads[2]("page words");
  EXPECT_EQ(pinned, std::vector<std::string>{"page words"});
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(desktop.trustPrompts.empty());

  capture.reset();
  // The handler outlives its capture here, as it would when the page answers late, and must do
  // nothing by then.
  reads[3]("after the capture is gone");  // dropped
  EXPECT_EQ(pinned.size(), 1u);
}

TEST_F(SelectedTextCaptureFlowTest, FallbackWithoutAnswerReportsNoTextCopiedAfterItsPolls) {
  desktop.focused = {Kind::unreadable, ""};
  auto started = std::chrono::steady_clock::now();
  capture->collectSelectedText();
  capture->collectSelectedText();  // ignored while the first one runs
  ASSERT_TRUE(fallbackEnds());
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  EXPECT_EQ(errors, std::vector<std::string>{"err.noTextCopied"});
  // Twenty polls of 50 ms add up to 1 s; the bound of 0.9 s leaves room for timer inaccuracy.
  EXPECT_GE(seconds, 0.9) << "twenty polls of 50 ms";
  EXPECT_EQ(desktop.requestCount, 1) << "an unanswered request is not sent again";
  // A single focused read shows that the second press did not start over.
  EXPECT_EQ(desktop.focusedReads, 1);
}

TEST_F(SelectedTextCaptureFlowTest, FallbackAsksAgainAfterAnEmptyAnswer) {
  desktop.focused = {Kind::unreadable, ""};
  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return !desktop.requests.empty(); }, 1));
  // An empty answer ends the request but not the run, so a later poll sends a new one.
  desktop.answer(std::string());
  ASSERT_TRUE(runUntil([&] { return !desktop.requests.empty(); }, 1));
  desktop.answer("second look");
  ASSERT_TRUE(fallbackEnds());
  EXPECT_EQ(pinned, std::vector<std::string>{"second look"});
  EXPECT_TRUE(errors.empty());
}

TEST_F(SelectedTextCaptureFlowTest, LateAnswerOfAnEarlierRunIsDropped) {
  desktop.focused = {Kind::unreadable, ""};
  capture->collectSelectedText();
  ASSERT_TRUE(fallbackEnds());  // no answer: err.noTextCopied
  // The first run has ended, but its unanswered handler is still in the list and can be called
  // later.
  ASSERT_EQ(desktop.requests.size(), 1u);

  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return desktop.requests.size() == 2; }, 1));
  // Requests are answered from the front, so this reaches the handler of the first run while the
  // second run is waiting. Only the next answer belongs to the current run.
  desktop.answer("stale words");  // the first run's request
  desktop.answer("fresh words");
  ASSERT_TRUE(fallbackEnds());
  EXPECT_EQ(pinned, std::vector<std::string>{"fresh words"});
}

TEST_F(SelectedTextCaptureFlowTest, FrontmostChangeWhilePollingEndsSilently) {
  desktop.focused = {Kind::unreadable, ""};
  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return !desktop.requests.empty(); }, 1));
  // The text was requested while another application was in front, so an answer that arrives after
  // the switch is neither pinned nor reported as an error.
  desktop.frontmost = kOtherProcess + 1;
  desktop.answer("too late");
  ASSERT_TRUE(fallbackEnds());
  EXPECT_TRUE(pinned.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(SelectedTextCaptureFlowTest, DestroyingTheCaptureEndsItsFallbackQuietly) {
  desktop.focused = {Kind::unreadable, ""};
  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return !desktop.requests.empty(); }, 1));
  capture.reset();
  desktop.answer("after the capture is gone");
  // The condition is never true, so the loop runs for the full 0.2 s, four poll intervals, which
  // gives a timer left behind by the capture time to fire.
  runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(pinned.empty());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace brindlet
