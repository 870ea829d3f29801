// The second X client the self-checks judge the keyboard from: what it reports while another
// client holds the keyboard or a combination, and that its own grabs never move the focus away
// from the window under test (shortcut recording ends when its window loses the focus).

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <memory>

#include "GuiTestSupport.h"
#include "KeyboardProbe.h"
#include "OtherKeyboardClient.h"

namespace brindlet {
namespace {

using brindlet::testing::OtherKeyboardClient;
using brindlet::testing::runUntil;
using brindlet::testing::spin;

const ModifierFlags kAllModifiers{true, true, true, true};

struct WidgetDestroy {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

bool arrives(KeyboardProbe& probe) {
  bool finished = false;
  bool arrived = false;
  launch(
      [](KeyboardProbe& probe, bool& arrived) -> Task<> {
        arrived = co_await probe.grabbedKeyArrives(2);
      }(probe, arrived),
      [&finished](std::exception_ptr) { finished = true; });
  EXPECT_TRUE(runUntil([&] { return finished; }, 10));
  return arrived;
}

class KeyboardProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gdk_display_get_default(), nullptr) << "the test main opens the display";
    ASSERT_TRUE(other.display());
    probe = KeyboardProbe::open();
    ASSERT_TRUE(probe);
  }

  OtherKeyboardClient other;
  std::unique_ptr<KeyboardProbe> probe;
};

TEST_F(KeyboardProbeTest, AKeyboardHeldByAnotherClientIsNeitherFreeNorReachesAGrab) {
  EXPECT_TRUE(probe->keyboardIsFree());
  EXPECT_TRUE(arrives(*probe));

  ASSERT_EQ(XGrabKeyboard(other.display(), other.root(), False, GrabModeAsync, GrabModeAsync,
                          CurrentTime),
            GrabSuccess);
  XSync(other.display(), False);
  EXPECT_FALSE(probe->keyboardIsFree());
  EXPECT_FALSE(arrives(*probe));

  XUngrabKeyboard(other.display(), CurrentTime);
  XSync(other.display(), False);
  EXPECT_TRUE(probe->keyboardIsFree());
  EXPECT_TRUE(arrives(*probe));
}

TEST_F(KeyboardProbeTest, KeysTheDesktopBindsAreNeitherTypedNorNeeded) {
  // A desktop holding F12 itself and Alt+F11: the probe types another key, and the desktop never
  // sees a press of its own binding.
  ASSERT_EQ(other.grab(XK_F12, ModifierFlags{}), 0);
  ASSERT_EQ(other.grab(XK_F11, ModifierFlags{false, true, false, false}), 0);
  EXPECT_TRUE(arrives(*probe));
  XSync(other.display(), False);
  int desktopPresses = 0;
  while (XPending(other.display()) > 0) {
    XEvent event;
    XNextEvent(other.display(), &event);
    desktopPresses += event.type == KeyPress ? 1 : 0;
  }
  EXPECT_EQ(desktopPresses, 0);
  other.ungrabAll();
}

TEST_F(KeyboardProbeTest, ACombinationIsHeldOrFreeAsAnotherClientGrabsIt) {
  struct Case {
    const char* what;
    unsigned otherModifiers;  // what the other client grabs, beside all four modifiers
    bool held;
    bool free;
  };
  const unsigned all = OtherKeyboardClient::modifierMask(kAllModifiers);
  for (const Case& c :
       {Case{"nothing grabbed", 0, false, true}, Case{"the combination", all, true, false},
        Case{"only its CapsLock variant", all | LockMask, false, false}}) {
    SCOPED_TRACE(c.what);
    const KeyCode keycode = XKeysymToKeycode(other.display(), XK_F9);
    if (c.otherModifiers != 0) {
      XGrabKey(other.display(), keycode, c.otherModifiers, other.root(), False, GrabModeAsync,
               GrabModeAsync);
      XSync(other.display(), False);
    }
    EXPECT_EQ(probe->combinationIsHeld(XK_F9, kAllModifiers), c.held);
    EXPECT_EQ(probe->combinationIsFree(XK_F9, kAllModifiers), c.free);
    if (c.otherModifiers != 0) {
      XUngrabKey(other.display(), keycode, c.otherModifiers, other.root());
      XSync(other.display(), False);
    }
    // Probing leaves nothing behind: the other client can take every variant.
    EXPECT_FALSE(other.isTaken(XK_F9, kAllModifiers));
  }
}

TEST_F(KeyboardProbeTest, ProbingNeverTakesTheFocusFromTheActiveWindow) {
  std::unique_ptr<GtkWidget, WidgetDestroy> window(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(GTK_WINDOW(window.get()), 200, 100);
  gtk_widget_show_all(window.get());
  gtk_window_present(GTK_WINDOW(window.get()));
  ASSERT_TRUE(runUntil([&] { return gtk_window_is_active(GTK_WINDOW(window.get())); }, 10));
  int focusChanges = 0;
  g_signal_connect_swapped(window.get(), "notify::is-active",
                           G_CALLBACK(+[](int* changes) { ++*changes; }), &focusChanges);

  EXPECT_TRUE(probe->keyboardIsFree());
  EXPECT_TRUE(arrives(*probe));
  spin(0.3);  // a fixed wait: the probe must not move the focus
  EXPECT_EQ(focusChanges, 0);
  EXPECT_TRUE(gtk_window_is_active(GTK_WINDOW(window.get())));
}

}  // namespace
}  // namespace brindlet
