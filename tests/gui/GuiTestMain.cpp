#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "WindowPaintBuffers.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Windows are drawn here as the application draws them.
  brindlet::paintWindowsInOurMemory();
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "gui_tests need a display: run them through with-display.sh\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
