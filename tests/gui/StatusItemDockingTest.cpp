// The status item docking in a tray that holds each icon to its cell and says so with an extra
// ConfigureNotify, as tint2 does: GTK must not be told of more resizes than it asked for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "GuiTestSupport.h"
#include "StatusItem.h"

#ifdef BRINDLET_TRAY_HOST

namespace brindlet {
namespace {

using testing::runUntil;
using testing::spin;

// Gdk's criticals and warnings while it lives.
class GdkComplaints {
 public:
  GdkComplaints()
      : id_(g_log_set_handler("Gdk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                              &GdkComplaints::heard, this)) {}
  GdkComplaints(const GdkComplaints&) = delete;
  GdkComplaints& operator=(const GdkComplaints&) = delete;
  ~GdkComplaints() { g_log_remove_handler("Gdk", id_); }

  const std::vector<std::string>& messages() const { return messages_; }

 private:
  static void heard(const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
    static_cast<GdkComplaints*>(data)->messages_.push_back(message);
  }
  guint id_;
  std::vector<std::string> messages_;
};

TEST(StatusItemDockingTest, DocksWithoutAGdkCriticalWhereTheTrayConfirmsTheIconsSize) {
  GdkComplaints complaints;
  testing::ChildProcess trayHost({BRINDLET_TRAY_HOST, "--confirm-size"});
  testing::DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  const StatusItem* icon = harness.delegate().tray().statusItem();
  ASSERT_TRUE(icon);
  ASSERT_TRUE(runUntil([&] { return icon->frame().has_value(); }, 10)) << "never embedded";
  spin(1.5);  // a fixed wait: the tray's confirmation arrives half a second after docking; it must
              // not make GTK complain
  EXPECT_TRUE(complaints.messages().empty()) << complaints.messages().front();
}

}  // namespace
}  // namespace brindlet

#endif
