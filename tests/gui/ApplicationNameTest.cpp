// The frontmost application read from the window manager: our own window, once it is active.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "ApplicationName.h"
#include "GuiTestSupport.h"
#include "PrivateXConnection.h"

namespace brindlet {
namespace {

TEST(ApplicationNameTest, ActiveWindowGivesProcessClassAndName) {
  auto connection = PrivateXConnection::open();
  ASSERT_TRUE(connection);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
  gtk_window_present(GTK_WINDOW(window));
  std::optional<ApplicationIdentity> frontmost;
  EXPECT_TRUE(testing::runUntil([&] {
    frontmost = frontmostApplicationIdentity(*connection);
    return frontmost && frontmost->processId == getpid();
  }));
  ASSERT_TRUE(frontmost);
  // GTK names the class after the program.
  EXPECT_EQ(frontmost->wmClassInstance, g_get_prgname());
  EXPECT_EQ(frontmost->wmClassName, gdk_get_program_class());
  // No desktop entry runs the test binary: the class name stands in.
  EXPECT_EQ(applicationName(*frontmost), gdk_get_program_class());
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace brindlet
