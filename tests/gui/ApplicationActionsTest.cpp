// A later launch with "--action <name>" reaches the running copy and starts nothing itself.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GLibHolders.h"
#include "GuiTestSupport.h"
#include "ProcessTreeRest.h"
#include "TemporaryFolder.h"

#ifdef BRINDLET_APP_BINARY

namespace brindlet {
namespace {

namespace fs = std::filesystem;
using testing::runUntil;

// One launch of the application with its own XDG folders under `home`.
class Launch {
 public:
  // Gives the child its own folders through the launcher's environment, so the test process keeps
  // its own. A failed spawn is recorded as a test failure and leaves process_ null.
  Launch(const fs::path& home, const std::vector<std::string>& arguments) {
    for (const char* folder : {"data", "config", "tmp"}) {
      fs::create_directories(home / folder);
    }
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "XDG_DATA_HOME", (home / "data").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_CONFIG_HOME", (home / "config").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "TMPDIR", (home / "tmp").c_str(), TRUE);
    // The array borrows the strings' characters, so `arguments` must outlive the spawn. The
    // closing null marks its end.
    std::vector<const char*> argv{BRINDLET_APP_BINARY};
    for (const auto& argument : arguments) {
      argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    GErrorOut error;
    process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), error.out());
    g_object_unref(launcher);
    EXPECT_TRUE(process_) << (error ? error->message : "");
    if (process_) {
      g_subprocess_wait_async(process_, nullptr, nullptr, nullptr);
    }
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;
  // Asks with SIGTERM first, so the copy can shut down by itself, and kills it only if it still
  // runs ten seconds later.
  ~Launch() {
    if (process_) {
      if (!exited()) {
        g_subprocess_send_signal(process_, SIGTERM);
        waitForExit(10);
      }
      if (!exited()) {
        g_subprocess_force_exit(process_);
      }
      g_object_unref(process_);
    }
  }
  // GSubprocess drops its identifier once the process has been reaped, so null means ended. A
  // launch that never started counts as not exited.
  bool exited() const { return process_ && g_subprocess_get_identifier(process_) == nullptr; }
  // 0 once it has ended.
  int pid() const {
    const char* identifier = process_ ? g_subprocess_get_identifier(process_) : nullptr;
    return identifier ? std::stoi(identifier) : 0;
  }
  bool waitForExit(double seconds) {
    return runUntil([this] { return exited(); }, seconds);
  }
  // Call only after the process has ended. A process killed by a signal has no exit status and
  // gives -1.
  int exitStatus() const {
    return g_subprocess_get_if_exited(process_) ? g_subprocess_get_exit_status(process_) : -1;
  }

 private:
  GSubprocess* process_ = nullptr;
};

// No value means that the file could not be opened, for example because nothing has been saved
// yet.
std::optional<nlohmann::json> preferencesIn(const fs::path& root) {
  std::ifstream in(root / "preferences.json");
  if (!in) {
    return std::nullopt;
  }
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(ApplicationActions, ASecondLaunchWithAnActionReachesTheRunningCopy) {
  testing::TemporaryFolder scratch("brindlet-actions-test");
  Launch first(scratch.path() / "first", {});
  const fs::path root = scratch.path() / "first" / "data" / "Brindlet";
  ASSERT_TRUE(runUntil([&] { return fs::exists(root / "Sessions"); }, 20));
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(first.pid())) << "the start-up never ended";
  // The setting before the action. Without a saved file it counts as true, so the test then waits
  // for a saved false.
  const bool collecting =
      preferencesIn(root).value_or(nlohmann::json::object()).value("collectImages", true);

  // A home of its own means the two launches share no data folder through which the action could
  // pass.
  Launch second(scratch.path() / "second", {"--action", "collect-images"});
  ASSERT_TRUE(second.waitForExit(20));
  EXPECT_EQ(second.exitStatus(), 0);
  EXPECT_FALSE(fs::exists(scratch.path() / "second" / "data" / "Brindlet"));
  // The second process may end before the first has saved, so the file is polled. A missing key
  // reads as the old value and keeps the wait going.
  ASSERT_TRUE(runUntil(
      [&] {
        const auto saved = preferencesIn(root);
        return saved && saved->value("collectImages", collecting) != collecting;
      },
      10));
  EXPECT_FALSE(first.exited());
}

}  // namespace
}  // namespace brindlet

#endif  // BRINDLET_APP_BINARY
