// Selected-text capture against other processes: a GTK client with accessibility (through
// AT-SPI2), the same client without it (the X PRIMARY fallback), and the fallback's guards.
//
// The accessibility bus comes from D-Bus activation on the private session bus that
// with-display.sh starts (at-spi-bus-launcher from at-spi2-core); each test sets
// org.a11y.Status.IsEnabled itself. A client started with NO_AT_BRIDGE=1 never joins it.

#include <atspi/atspi.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "AccessibilityStatus.h"
#include "FrontmostApplication.h"
#include "GObjectPtr.h"
#include "GuiTestSupport.h"
#include "SelectedTextCapture.h"

namespace brindlet {
namespace {

using testing::accessibilityEnabled;
using testing::runCommand;
using testing::runUntil;
using testing::setAccessibilityEnabled;
using testing::spin;

// Whether `node` or an element below it (within `depth` levels) has the focus.
bool holdsFocus(AtspiAccessible* node, int depth) {
  auto states = GObjectPtr<AtspiStateSet>::adopt(atspi_accessible_get_state_set(node));
  if (states && atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) {
    return true;
  }
  GErrorOut error;
  const gint count = depth > 0 ? atspi_accessible_get_child_count(node, error.out()) : 0;
  for (gint i = 0; i < count; ++i) {
    auto child =
        GObjectPtr<AtspiAccessible>::adopt(atspi_accessible_get_child_at_index(node, i, nullptr));
    if (child && holdsFocus(child.get(), depth - 1)) {
      return true;
    }
  }
  return false;
}

// Whether the application with that process id has joined the accessibility bus and shows a
// focused element there. A client registers with the bus and takes its window's focus on its
// own time, well after its window is active on a busy machine.
bool focusedOnTheAccessibilityBus(int processId) {
  const int joined = atspi_init();  // 1: already joined in this process
  if (joined != 0 && joined != 1) {
    return false;
  }
  auto desktop = GObjectPtr<AtspiAccessible>::adopt(atspi_get_desktop(0));
  GErrorOut error;
  const gint count = desktop ? atspi_accessible_get_child_count(desktop.get(), error.out()) : 0;
  for (gint i = 0; i < count; ++i) {
    auto application = GObjectPtr<AtspiAccessible>::adopt(
        atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
    if (application &&
        atspi_accessible_get_process_id(application.get(), nullptr) == guint(processId)) {
      return holdsFocus(application.get(), 4);
    }
  }
  return false;
}

// Another application: the test client in its own process, ended when the holder goes.
class SelectionClient {
 public:
  struct Options {
    std::string text = "selected text";
    std::string title = "Selection client";
    bool password = false;
    bool selected = true;
    bool accessible = true;
  };

  explicit SelectionClient(const Options& options) : accessible_(options.accessible) {
    auto launcher = GObjectPtr<GSubprocessLauncher>::adopt(
        g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE));
    g_subprocess_launcher_setenv(launcher.get(), "NO_AT_BRIDGE", options.accessible ? "0" : "1",
                                 TRUE);
    std::vector<const char*> argv = {BRINDLET_SELECTION_CLIENT, "--text", options.text.c_str(),
                                     "--title", options.title.c_str()};
    if (options.password) {
      argv.push_back("--password");
    }
    if (!options.selected) {
      argv.push_back("--unselected");
    }
    argv.push_back(nullptr);
    GErrorOut error;
    process_ = GObjectPtr<GSubprocess>::adopt(
        g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
    EXPECT_TRUE(process_) << (error ? error->message : "");
  }
  SelectionClient(const SelectionClient&) = delete;
  SelectionClient& operator=(const SelectionClient&) = delete;
  ~SelectionClient() { stop(); }

  bool accessible() const { return accessible_; }

  int pid() const {
    const char* id = process_ ? g_subprocess_get_identifier(process_.get()) : nullptr;
    return id ? std::stoi(id) : -1;
  }

  // Stops the process where it is: it answers nothing any more.
  void freeze() { g_subprocess_send_signal(process_.get(), SIGSTOP); }

  // What the client has written so far, read without waiting.
  const std::string& output() {
    if (process_) {
      auto* pipe = G_POLLABLE_INPUT_STREAM(g_subprocess_get_stdout_pipe(process_.get()));
      char buffer[4096];
      gssize got = 0;
      while ((got = g_pollable_input_stream_read_nonblocking(pipe, buffer, sizeof buffer, nullptr,
                                                             nullptr)) > 0) {
        output_.append(buffer, std::size_t(got));
      }
    }
    return output_;
  }

  // Ends the client and returns everything it wrote.
  std::string stop() {
    if (!process_) {
      return output_;
    }
    g_subprocess_send_signal(process_.get(), SIGTERM);
    g_subprocess_send_signal(process_.get(), SIGCONT);
    char* out = nullptr;
    g_subprocess_communicate_utf8(process_.get(), nullptr, nullptr, &out, nullptr, nullptr);
    GCharPtr owned(out);
    output_ += out ? out : "";
    process_.reset();
    return output_;
  }

 private:
  bool accessible_;
  GObjectPtr<GSubprocess> process_;
  std::string output_;
};

int countOf(const std::string& text, const std::string& word) {
  int count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

// Whether the server has every key up.
bool noKeyDown() {
  char keys[32] = {};
  XQueryKeymap(gdk_x11_display_get_xdisplay(gdk_display_get_default()), keys);
  return std::all_of(std::begin(keys), std::end(keys), [](char bits) { return bits == 0; });
}

class SelectedTextCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAccessibilityEnabled(true);
    capture = std::make_unique<SelectedTextCapture>(recording());
  }

  // Callbacks that keep what is pinned and the errors reported.
  SelectedTextCapture::Callbacks recording() {
    return {.readPageSelection = {},
            .pinSelection = [this](const std::string& text) { pinned.push_back(text); },
            .selectionError =
                [this](const SelectionError& error) { errors.push_back(error.description()); }};
  }

  void TearDown() override { runCommand("xdotool keyup Control_L"); }

  // Waits until the client's window is the active one and, for a client with accessibility,
  // until its focused entry shows on the accessibility bus.
  void waitUntilFrontmost(const SelectionClient& client) {
    ASSERT_TRUE(runUntil([&] { return frontmost.processId() == client.pid(); }, 10))
        << "the client's window never became active";
    if (client.accessible()) {
      ASSERT_TRUE(runUntil([&] { return focusedOnTheAccessibilityBus(client.pid()); }, 10))
          << "the client's focused entry never showed on the accessibility bus";
    }
  }

  FrontmostApplication frontmost;
  std::unique_ptr<SelectedTextCapture> capture;
  std::vector<std::string> pinned;
  std::vector<std::string> errors;
};

TEST_F(SelectedTextCaptureTest, AccessibleClientsAnswerThroughTheirFocusedElement) {
  struct Case {
    const char* name;
    SelectionClient::Options client;
    std::vector<std::string> pinned;
    std::vector<std::string> errors;
  };
  std::vector<Case> cases = {
      {"selected text", {.text = "Hello from the entry"}, {"Hello from the entry"}, {}},
      {"password field", {.text = "hunter2-secret", .password = true}, {}, {"err.selectOrdinary"}},
      {"nothing selected", {.text = "unselected words", .selected = false}, {}, {"err.selectText"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pinned.clear();
    errors.clear();
    SelectionClient client(c.client);
    waitUntilFrontmost(client);

    capture->collectSelectedText();
    EXPECT_FALSE(capture->collectingText()) << "the accessibility path needs no fallback";
    EXPECT_EQ(pinned, c.pinned);
    EXPECT_EQ(errors, c.errors);
  }
}

TEST_F(SelectedTextCaptureTest, ElementFocusedBeforeWeListenedIsFoundInTheClientsTree) {
  SelectionClient client({.text = "focused earlier"});
  waitUntilFrontmost(client);
  SelectedTextCapture late(recording());  // missed the client's focus change

  late.collectSelectedText();
  EXPECT_FALSE(late.collectingText());
  EXPECT_EQ(pinned, std::vector<std::string>{"focused earlier"});
}

// A fresh session has accessibility off: the first press still collects, from PRIMARY, which
// needs no permission, and switches nothing on.
TEST_F(SelectedTextCaptureTest, WithoutTrustTheFirstPressTakesThePrimarySelectionAndAsksNothing) {
  setAccessibilityEnabled(false);
  SelectionClient client({.text = "first press words"});
  waitUntilFrontmost(client);

  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return !capture->collectingText(); }, 10));
  EXPECT_EQ(pinned, std::vector<std::string>{"first press words"});
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(accessibilityEnabled(), false)
      << "accessibility switched on for a press that needed none";
}

TEST_F(SelectedTextCaptureTest, WithoutTrustAndNothingInPrimaryAccessibilityIsAskedFor) {
  setAccessibilityEnabled(false);
  SelectionClient client({.text = "unselected words", .selected = false});
  waitUntilFrontmost(client);

  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return !capture->collectingText(); }, 10));
  EXPECT_TRUE(pinned.empty());
  EXPECT_EQ(errors, std::vector<std::string>{"err.accessibility"});
  EXPECT_EQ(accessibilityEnabled(), true) << "the prompt enables accessibility for the next press";

  errors.clear();
  capture->collectSelectedText();
  EXPECT_FALSE(capture->collectingText()) << "the next press reads the focused element";
  EXPECT_EQ(errors, std::vector<std::string>{"err.selectText"});
}

TEST_F(SelectedTextCaptureTest, ClientWithoutAccessibilityGivesThePrimarySelectionAndNoCopyKey) {
  SelectionClient client({.text = "terminal words", .accessible = false});
  waitUntilFrontmost(client);

  capture->collectSelectedText();
  EXPECT_TRUE(capture->collectingText());
  ASSERT_TRUE(runUntil([&] { return !capture->collectingText(); }, 10));
  EXPECT_EQ(pinned, std::vector<std::string>{"terminal words"});
  EXPECT_TRUE(errors.empty());

  // The client does count a real Control+C, so the zero above means none was sent.
  // The capture's own key events are over before the real one: no key is down.
  ASSERT_TRUE(runUntil(noKeyDown, 10)) << "a key stayed down after the capture";
  ASSERT_TRUE(runCommand("xdotool key ctrl+c"));
  EXPECT_TRUE(runUntil([&] { return countOf(client.output(), "ctrl-c") > 0; }, 10))
      << "the client never counted the real Control+C";
  std::string output = client.stop();
  EXPECT_EQ(countOf(output, "ctrl-c"), 1) << output;
}

TEST_F(SelectedTextCaptureTest, FallbackWaitsForTheModifiersAndRunsOnceAtATime) {
  SelectionClient client({.text = "held then released", .accessible = false});
  waitUntilFrontmost(client);
  ASSERT_TRUE(runCommand("xdotool keydown Control_L"));

  capture->collectSelectedText();
  capture->collectSelectedText();  // a second press while the first is still running
  spin(0.6);  // a fixed wait: nothing must be read while the shortcut's modifiers are down
  EXPECT_TRUE(capture->collectingText());
  EXPECT_TRUE(pinned.empty()) << "nothing is read while the shortcut's modifiers are down";

  ASSERT_TRUE(runCommand("xdotool keyup Control_L"));
  ASSERT_TRUE(runUntil([&] { return !capture->collectingText(); }, 10));
  EXPECT_EQ(pinned, std::vector<std::string>{"held then released"});
  EXPECT_TRUE(errors.empty());
}

TEST_F(SelectedTextCaptureTest, FallbackEndsSilentlyWhenModifiersStayDownOrAnotherAppComesForward) {
  SelectionClient first({.text = "first words", .title = "First client", .accessible = false});
  waitUntilFrontmost(first);

  // Modifiers held past 1.5 s.
  ASSERT_TRUE(runCommand("xdotool keydown Control_L"));
  capture->collectSelectedText();
  EXPECT_TRUE(runUntil([&] { return !capture->collectingText(); }, 4));
  EXPECT_TRUE(pinned.empty());
  EXPECT_TRUE(errors.empty());

  // Another application comes forward while the modifiers are down.
  capture->collectSelectedText();
  EXPECT_TRUE(capture->collectingText());
  SelectionClient second({.text = "second words", .title = "Second client", .accessible = false});
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == second.pid(); }, 10));
  ASSERT_TRUE(runCommand("xdotool keyup Control_L"));
  EXPECT_TRUE(runUntil([&] { return !capture->collectingText(); }, 4));
  EXPECT_TRUE(pinned.empty());
  EXPECT_TRUE(errors.empty());

  // The next press works again.
  spin(0.3);  // pacing: the next press comes a moment later, as a person's would
  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return !capture->collectingText(); }, 10));
  EXPECT_EQ(pinned, std::vector<std::string>{"second words"});
}

TEST_F(SelectedTextCaptureTest, ASelectionMadeInAnotherApplicationIsNotTaken) {
  SelectionClient earlier(
      {.text = "chosen minutes ago", .title = "Earlier client", .accessible = false});
  waitUntilFrontmost(earlier);
  SelectionClient front({.text = "nothing chosen here",
                         .title = "Front client",
                         .selected = false,
                         .accessible = false});
  waitUntilFrontmost(front);
  // The earlier client still holds PRIMARY; the frontmost one has selected nothing.

  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return !capture->collectingText(); }, 10));
  EXPECT_TRUE(pinned.empty());
  EXPECT_EQ(errors, std::vector<std::string>{"err.noTextCopied"});
}

TEST_F(SelectedTextCaptureTest, FrozenApplicationEndsInNoTextCopied) {
  SelectionClient client({.text = "never answered"});
  waitUntilFrontmost(client);
  client.freeze();

  // Its accessible element and its PRIMARY selection both go unanswered.
  capture->collectSelectedText();
  EXPECT_TRUE(capture->collectingText());
  ASSERT_TRUE(runUntil([&] { return !capture->collectingText(); }, 10));
  EXPECT_TRUE(pinned.empty());
  EXPECT_EQ(errors, std::vector<std::string>{"err.noTextCopied"});
}

TEST_F(SelectedTextCaptureTest, NoSelectionAnywhereReportsNoTextCopied) {
  SelectionClient client({.text = "nothing chosen", .selected = false, .accessible = false});
  waitUntilFrontmost(client);
  // The earlier clients took their selections with them: nobody owns PRIMARY now.

  capture->collectSelectedText();
  ASSERT_TRUE(runUntil([&] { return !capture->collectingText(); }, 10));
  EXPECT_TRUE(pinned.empty());
  EXPECT_EQ(errors, std::vector<std::string>{"err.noTextCopied"});
}

}  // namespace
}  // namespace brindlet
