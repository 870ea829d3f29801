// Key messages of shortcut recording from real key events: XTest typing into a focused window,
// read by the local event monitor, as the settings window's keys are while recording.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <vector>

#include "EventMonitor.h"
#include "GuiTestSupport.h"
#include "OtherKeyboardClient.h"
#include "ShortcutRecording.h"

namespace brindlet {
namespace {

using brindlet::testing::OtherKeyboardClient;
using brindlet::testing::runUntil;
using brindlet::testing::spin;

// A toplevel window is owned by GTK itself, so it ends through gtk_widget_destroy and not by
// dropping a reference.
struct WidgetDestroy {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

// Keys go in through XTest and come back through the monitor on the main loop, so messages only
// grow while runUntil or spin is running.
class ShortcutRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keyboard.display());
    window.reset(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(GTK_WINDOW(window.get()), 200, 100);
    gtk_widget_show_all(window.get());
    gtk_window_present(GTK_WINDOW(window.get()));
    // XTest keys go to whichever window has the focus; typing before this one is active would send
    // them elsewhere.
    ASSERT_TRUE(runUntil([this] { return gtk_window_is_active(GTK_WINDOW(window.get())); }, 10));
    monitor = std::make_unique<LocalEventMonitor>(
        eventMaskOf(EventKind::keyDown) | eventMaskOf(EventKind::keyUp) |
            eventMaskOf(EventKind::flagsChanged),
        [this](const LocalEvent& event) {
          // Modifier keys are counted apart, so `messages` holds key-down and key-up events only.
          // Control and Option, each pressed and released, count 2 x 2 = 4.
          if (event.kind == EventKind::flagsChanged) {
            ++modifierChanges;
          } else {
            messages.push_back(recording.keyMessage(event));
          }
          return true;
        });
  }
  // The handler writes to `messages`, which is declared after the monitor and so would be
  // destroyed before it. Resetting the monitor here ends it while all the members it uses still
  // exist.
  void TearDown() override { monitor.reset(); }

  // Types and waits until `count` more messages arrived.
  bool typed(unsigned keysym, const ModifierFlags& flags, std::size_t count) {
    // The wait is relative to what is already there, so earlier messages can't satisfy it. It
    // accepts more than `count`; a test that needs an exact number checks the size itself.
    const std::size_t before = messages.size();
    keyboard.type(keysym, flags);
    return runUntil([&] { return messages.size() >= before + count; }, 5);
  }

  OtherKeyboardClient keyboard;
  std::unique_ptr<GtkWidget, WidgetDestroy> window;
  ShortcutRecording recording{[] { return true; }};
  std::unique_ptr<LocalEventMonitor> monitor;
  std::vector<nlohmann::json> messages;
  int modifierChanges = 0;
};

TEST_F(ShortcutRecordingTest, ControlOptionTSendsADownAndAnUpMessage) {
  // The flags stand in the order control, alt, shift, meta. One keystroke gives two messages, the
  // press and the release.
  ASSERT_TRUE(typed(XK_t, ModifierFlags{true, true, false, false}, 2));
  spin(0.1);  // a fixed wait: no third message must follow
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], (nlohmann::json{{"type", "shortcutKey"},
                                         {"code", "KeyT"},
                                         {"key", "KeyT"},
                                         {"down", true},
                                         {"control", true},
                                         {"alt", true},
                                         {"shift", false},
                                         {"meta", false},
                                         {"repeat", false}}));
  EXPECT_EQ(messages[1]["code"], "KeyT");
  EXPECT_EQ(messages[1]["down"], false);
  // The modifier keys themselves only change flags: no message.
  EXPECT_EQ(modifierChanges, 4);
}

TEST_F(ShortcutRecordingTest, KeysAreNamedByTheirKeyNotByTheShiftedSymbol) {
  // A key without a name of its own still sends both messages, with "Unknown" as its code, so the
  // wait for two holds for every row.
  const struct {
    unsigned keysym;
    ModifierFlags flags;
    const char* code;
  } cases[] = {
      {XK_1, {false, false, true, false}, "Digit1"},  // Shift+1 types "!"
      {XK_t, {false, false, true, true}, "KeyT"},
      {XK_space, {true, false, false, false}, "Space"},
      {XK_F11, {true, false, false, false}, "F11"},
      {XK_F12, {true, false, false, false}, "Unknown"},
      {XK_Left, {}, "Unknown"},
      {XK_Escape, {}, "Escape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Without this, messages[0] would still be the first case's key-down.
    messages.clear();
    ASSERT_TRUE(typed(c.keysym, c.flags, 2));
    EXPECT_EQ(messages[0]["code"], c.code);
    EXPECT_EQ(messages[0]["shift"], c.flags.shift);
    EXPECT_EQ(messages[0]["meta"], c.flags.meta);
  }
}

TEST_F(ShortcutRecordingTest, AHeldKeyRepeatsItsDownMessage) {
  // The repeat settings belong to the X server and outlast the test, so the previous ones are kept
  // to be put back.
  const auto previous = keyboard.fastAutoRepeat(100, 40);
  keyboard.key(XK_t, true);
  XSync(keyboard.display(), False);
  spin(0.4);  // pacing: held long enough for the key to repeat
  keyboard.key(XK_t, false);
  XSync(keyboard.display(), False);
  // The result is stored and asserted only after the settings are restored, since a failed ASSERT
  // leaves the test at once. The empty check comes first because back() needs an element.
  const bool released =
      runUntil([&] { return !messages.empty() && messages.back()["down"] == false; }, 10);
  keyboard.restoreAutoRepeat(previous);
  ASSERT_TRUE(released);
  // Four messages mean the press, at least two repeats and the release.
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages.front()["repeat"], false);
  // The first and last messages are skipped: with four, only 1 and 2 are checked. Writing i + 1 <
  // size() avoids subtracting from an unsigned size. A release reported between repeats would fail
  // here.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    EXPECT_EQ(messages[i]["down"], true);
    EXPECT_EQ(messages[i]["repeat"], true);
  }
  EXPECT_EQ(messages.back()["repeat"], false);
}

}  // namespace
}  // namespace brindlet
