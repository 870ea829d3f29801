// Starts the real application binary and checks what its start-up and shut-down leave behind.

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "DispatchTestDelegate.h"
#include "GuiTestSupport.h"
#include "ImageFixtures.h"
#include "ProcessTreeRest.h"
#include "TemporaryFolder.h"

#ifdef BRINDLET_APP_BINARY

namespace brindlet {
namespace {

namespace fs = std::filesystem;
using testing::AppProcess;
using testing::runUntil;

// A scratch folder per test: data, config and temporary folders of the launched copies.
class ScratchFolder : public testing::TemporaryFolder {
 public:
  ScratchFolder() : TemporaryFolder("brindlet-app-test") {}
};

std::vector<fs::path> children(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    found.push_back(entry.path());
  }
  return found;
}

// The session folder of a running copy: <root>/Sessions/<UUID>.
bool hasSessionFolder(const fs::path& root) {
  return !children(root / "Sessions").empty();
}

std::vector<fs::path> smokeRoots(const fs::path& tmp) {
  std::vector<fs::path> roots;
  for (const auto& child : children(tmp)) {
    if (child.filename().string().starts_with("Brindlet-Smoke-")) {
      roots.push_back(child);
    }
  }
  return roots;
}

TEST(AppLifecycle, MissingInterfaceIsOneFatalLineAndExitStatusOneInTestingMode) {
  ScratchFolder scratch;
  const auto emptyInterface = scratch.path() / "NativeUI";
  fs::create_directories(emptyInterface);
  std::ofstream(emptyInterface / "menus.json") << "{}";
  const auto sentinel = scratch.path() / "tmp" / "left-alone";
  fs::create_directories(sentinel.parent_path());
  std::ofstream(sentinel) << "x";

  AppProcess app(scratch.path(), {"--ui-root", emptyInterface.string(), "--smoke-test",
                                  (scratch.path() / "out").string()});
  ASSERT_TRUE(app.waitForExit(20));
  EXPECT_EQ(app.exitStatus(), 1);
  EXPECT_EQ(app.standardError(),
            "Brindlet: invalidConfiguration(\"Offline UI files are missing\")\n");
  // Start-up stopped at the interface check: no data root, no report, nothing removed.
  EXPECT_TRUE(smokeRoots(app.tmp()).empty());
  EXPECT_TRUE(fs::exists(sentinel));
  EXPECT_FALSE(fs::exists(scratch.path() / "out"));
}

// A command's standard output; empty when it could not run.
std::string commandOutput(const std::string& command) {
  gchar* output = nullptr;
  int status = 0;
  if (!g_spawn_command_line_sync(command.c_str(), &output, nullptr, &status, nullptr)) {
    return {};
  }
  std::string text = output != nullptr ? output : "";
  g_free(output);
  return text;
}

// The first window of the application's class that a person sees, as xdotool reports it; empty
// for none. A mapped window the compositor is told to draw fully transparent (the popup drawing
// its page unseen) is not seen.
std::string findAppWindow() {
  std::istringstream windows(commandOutput("xdotool search --onlyvisible --class brindlet"));
  for (std::string window; std::getline(windows, window);) {
    if (commandOutput("xprop -id " + window + " _NET_WM_WINDOW_OPACITY").find("= 0\n") ==
        std::string::npos) {
      return window;
    }
  }
  return {};
}

TEST(AppLifecycle, MissingInterfaceOutsideTestingModeShowsAnAlertThenQuits) {
  ScratchFolder scratch;
  AppProcess app(scratch.path(), {"--ui-root", (scratch.path() / "missing").string()});
  std::string alert;
  ASSERT_TRUE(runUntil([&] { return !(alert = findAppWindow()).empty() || app.exited(); }, 20));
  ASSERT_FALSE(app.exited()) << "ended without waiting for the alert: " << app.standardError();
  EXPECT_EQ(app.standardError(),
            "Brindlet: invalidConfiguration(\"Offline UI files are missing\")\n");

  ASSERT_TRUE(testing::runCommand("xdotool windowactivate --sync " + alert + " key Return"));
  ASSERT_TRUE(app.waitForExit(20));
  EXPECT_EQ(app.exitStatus(), 0);
  EXPECT_FALSE(fs::exists(app.data() / "Brindlet"));
}

TEST(AppLifecycle, ATerminationRequestEndsTheFatalAlertAndTheProcess) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    ScratchFolder scratch;
    AppProcess app(scratch.path(), {"--ui-root", (scratch.path() / "missing").string()});
    ASSERT_TRUE(runUntil([&] { return !findAppWindow().empty() || app.exited(); }, 20));
    ASSERT_FALSE(app.exited()) << app.standardError();

    app.signal(signalNumber);
    ASSERT_TRUE(app.waitForExit(10)) << "still waiting for the alert's OK";
    EXPECT_EQ(app.exitStatus(), 0);
    EXPECT_TRUE(findAppWindow().empty());
  }
}

TEST(AppLifecycle, QuitBySignalRemovesTheSessionFolderAndTheTestingDataRoot) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    ScratchFolder scratch;
    // Testing mode without a folder: no self-check runs and ends the process first.
    AppProcess app(scratch.path(), {"--smoke-test"});
    ASSERT_TRUE(runUntil(
        [&] {
          const auto roots = smokeRoots(app.tmp());
          return roots.size() == 1 && hasSessionFolder(roots.front());
        },
        20))
        << app.standardError();
    // The page has loaded and reported ready once the process and its web processes rest.
    ASSERT_TRUE(testing::waitUntilProcessTreeRests(app.pid())) << "the start-up never ended";
    ASSERT_FALSE(app.exited()) << app.standardError();
    app.signal(signalNumber);
    ASSERT_TRUE(app.waitForExit(20));
    EXPECT_EQ(app.exitStatus(), 0) << app.standardError();
    EXPECT_TRUE(smokeRoots(app.tmp()).empty());
    // Testing mode keeps its data out of the user's data folder.
    EXPECT_FALSE(fs::exists(app.data() / "Brindlet"));
  }
}

TEST(AppLifecycle, OutsideTestingModeQuitDeletesOnlyTheSessionFolderAndASecondCopyLeavesAtOnce) {
  ScratchFolder scratch;
  AppProcess first(scratch.path() / "first", {});
  const auto dataRoot = first.data() / "Brindlet";
  ASSERT_TRUE(runUntil([&] { return hasSessionFolder(dataRoot); }, 20)) << first.standardError();
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(first.pid())) << "the start-up never ended";

  AppProcess second(scratch.path() / "second", {});
  ASSERT_TRUE(second.waitForExit(20));
  EXPECT_EQ(second.exitStatus(), 0) << second.standardError();
  EXPECT_TRUE(children(second.data()).empty());
  EXPECT_TRUE(children(second.tmp()).empty());

  ASSERT_FALSE(first.exited()) << first.standardError();
  first.signal(SIGTERM);
  ASSERT_TRUE(first.waitForExit(20));
  EXPECT_EQ(first.exitStatus(), 0) << first.standardError();
  EXPECT_TRUE(fs::is_directory(dataRoot / "Sessions"));
  EXPECT_FALSE(hasSessionFolder(dataRoot));
  // Nothing is saved at quit.
  EXPECT_FALSE(fs::exists(dataRoot / "preferences.json"));
}

// An interface page of our own for the hand-off runs: one that reports ready and then pins the
// fan (so its panel shows: the readiness was handled before the pin), or one that never does.
fs::path interfacePage(const fs::path& home, bool reportsReady) {
  const auto root = home / (reportsReady ? "ready-ui" : "silent-ui");
  fs::create_directories(root);
  std::ofstream(root / "menus.json") << "{}";
  std::ofstream page(root / "index.html");
  page << "<!doctype html><title>fan</title>";
  if (reportsReady) {
    page << "<script>window.brindletReceive = () => {};"
            "const post = (m) => window.webkit.messageHandlers.brindlet.postMessage(m);"
            "post({type: 'ready'}); post({type: 'pin'});</script>";
  }
  return root;
}

class HandoffRun {
 public:
  HandoffRun(const fs::path& home, bool pageReportsReady)
      : handoff_(home / "data" / "Brindlet" / "UpdateHandoffs" /
                 "0B6F4C2E-6A51-4D7B-9E43-2C5B8E1A7F90") {
    fs::create_directories(handoff_);
    std::ofstream(handoff_ / "manifest.json") << R"(["a.txt", "b.png"])";
    std::ofstream(handoff_ / "a.txt") << "carried over";
    std::ofstream(handoff_ / "b.png", std::ios::binary) << testing::pngBytes(4, 3);
    app_ = std::make_unique<AppProcess>(
        home, std::vector<std::string>{"--restore-session", handoff_.string(), "--ui-root",
                                       interfacePage(home, pageReportsReady).string()});
  }

  AppProcess& app() { return *app_; }
  const fs::path& handoff() const { return handoff_; }

  // The notes of the hand-off are in this run's session folder.
  bool restored() {
    const auto sessions = children(app_->data() / "Brindlet" / "Sessions");
    std::set<std::string> extensions;
    for (const auto& note :
         sessions.empty() ? std::vector<fs::path>{} : children(sessions.front())) {
      extensions.insert(note.extension().string());
    }
    return extensions == std::set<std::string>{".txt", ".png"};
  }

 private:
  fs::path handoff_;
  std::unique_ptr<AppProcess> app_;
};

TEST(AppLifecycle, AnUpdateHandOffIsRestoredInOrderAndRemovedAfterACleanRun) {
  ScratchFolder scratch;
  HandoffRun run(scratch.path(), true);
  ASSERT_TRUE(runUntil([&] { return run.restored(); }, 20)) << run.app().standardError();
  // Kept while the copy runs: an update that fails midway can still be restored again.
  EXPECT_TRUE(fs::exists(run.handoff()));

  // The page reported ready: the run counts as clean.
  ASSERT_TRUE(runUntil([&] { return !findAppWindow().empty(); }, 20))
      << "the page never reported ready: " << run.app().standardError();
  run.app().signal(SIGTERM);
  ASSERT_TRUE(run.app().waitForExit(20));
  EXPECT_EQ(run.app().exitStatus(), 0) << run.app().standardError();
  EXPECT_FALSE(fs::exists(run.handoff()));
}

TEST(AppLifecycle, AHandOffIsKeptAfterARunWhoseFanNeverReportedReady) {
  ScratchFolder scratch;
  HandoffRun run(scratch.path(), false);
  ASSERT_TRUE(runUntil([&] { return run.restored(); }, 20)) << run.app().standardError();
  testing::spin(2.0);  // a fixed wait: with the page loaded it must not end by itself
  ASSERT_FALSE(run.app().exited()) << run.app().standardError();

  run.app().signal(SIGTERM);
  ASSERT_TRUE(run.app().waitForExit(20));
  EXPECT_EQ(run.app().exitStatus(), 0) << run.app().standardError();
  EXPECT_TRUE(fs::exists(run.handoff() / "manifest.json"));
  EXPECT_TRUE(fs::exists(run.handoff() / "a.txt"));
  // The session folder goes in any case.
  EXPECT_TRUE(children(run.app().data() / "Brindlet" / "Sessions").empty());
}

// A hand-off folder under the data root of `home` holding `pictures` (name, bytes), listed in
// that order.
fs::path handoffOfPictures(const fs::path& home,
                           const std::vector<std::pair<std::string, testing::Bytes>>& pictures) {
  const auto folder =
      home / "data" / "Brindlet" / "UpdateHandoffs" / "6A0F3B52-9C1D-4E8A-B7F2-3D5C9E1A2B40";
  fs::create_directories(folder);
  std::string manifest = "[";
  for (const auto& [name, bytes] : pictures) {
    manifest += (manifest.size() > 1 ? ", \"" : "\"") + name + "\"";
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::ofstream(folder / "manifest.json") << manifest << "]";
  return folder;
}

// The note files in the running copy's session folder.
std::size_t sessionNotes(const fs::path& dataRoot) {
  std::size_t count = 0;
  for (const auto& session : children(dataRoot / "Sessions")) {
    for (const auto& note : children(session)) {
      count += note.filename().string().starts_with(".") ? 0 : 1;
    }
  }
  return count;
}

// A hand-off picture is decoded before it becomes a note: one that only begins like a PNG
// ends the start-up with the invalid-image error, as a file that is no PNG at all does.
TEST(AppLifecycle, AHandOffPictureThatIsNoPictureEndsTheStartUp) {
  ScratchFolder scratch;
  const auto noise = testing::notPictures()[2];
  ASSERT_EQ(std::string(noise.name), "a PNG signature and noise");
  const auto handoff = handoffOfPictures(scratch.path(), {{"noise.png", noise.bytes}});
  AppProcess app(scratch.path(), {"--restore-session", handoff.string(), "--ui-root",
                                  interfacePage(scratch.path(), true).string()});
  ASSERT_TRUE(runUntil([&] { return !app.standardError().empty() || app.exited(); }, 20));
  EXPECT_EQ(app.standardError(), "Brindlet: invalidImage\n");
  app.signal(SIGTERM);
  ASSERT_TRUE(app.waitForExit(20));
  EXPECT_TRUE(fs::exists(handoff / "noise.png"));
}

// A termination request ends a long hand-off between two notes: the rest is never written, the
// process ends, and the folder stays for the next launch.
TEST(AppLifecycle, ATerminationRequestEndsALongHandOff) {
  ScratchFolder scratch;
  const testing::Bytes picture = testing::solidPng(8000, 8000, 0x3366ccff);
  std::vector<std::pair<std::string, testing::Bytes>> pictures;
  for (std::uint32_t i = 0; i < 30; ++i) {
    pictures.emplace_back("p" + std::to_string(i) + ".png", testing::pngMarked(picture, i));
  }
  const auto handoff = handoffOfPictures(scratch.path(), pictures);
  AppProcess app(scratch.path(), {"--restore-session", handoff.string(), "--ui-root",
                                  interfacePage(scratch.path(), true).string()});
  const auto dataRoot = app.data() / "Brindlet";
  std::size_t most = 0;
  auto watch = [&] {
    most = std::max(most, sessionNotes(dataRoot));
    return app.exited();
  };
  ASSERT_TRUE(runUntil([&] { return watch() || most > 0; }, 60)) << app.standardError();
  app.signal(SIGTERM);
  ASSERT_TRUE(runUntil(watch, 60));
  EXPECT_EQ(app.exitStatus(), 0) << app.standardError();
  EXPECT_LT(most, pictures.size());
  EXPECT_TRUE(fs::exists(handoff / "manifest.json"));
  EXPECT_TRUE(fs::exists(handoff / "p29.png"));
}

TEST(AppLifecycle, ControlQInTheFocusedSettingsWindowQuitsThroughTheShutDownSteps) {
  ScratchFolder scratch;
  AppProcess app(scratch.path() / "first", {});
  const auto dataRoot = app.data() / "Brindlet";
  ASSERT_TRUE(runUntil([&] { return hasSessionFolder(dataRoot); }, 20)) << app.standardError();
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(app.pid())) << "the start-up never ended";
  // The settings window, opened the way the desktop entry's action opens it.
  AppProcess opener(scratch.path() / "second", {"--action", "settings"});
  ASSERT_TRUE(opener.waitForExit(20));
  std::string window;
  ASSERT_TRUE(runUntil([&] { return !(window = findAppWindow()).empty(); }, 20))
      << app.standardError();
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(app.pid())) << "the page never loaded";

  ASSERT_TRUE(
      testing::runCommand("xdotool windowactivate --sync " + window + " sleep 0.3 key ctrl+q"));
  ASSERT_TRUE(app.waitForExit(20)) << app.standardError();
  EXPECT_EQ(app.exitStatus(), 0) << app.standardError();
  // The shut-down steps ran: the session folder is gone.
  EXPECT_TRUE(fs::is_directory(dataRoot / "Sessions"));
  EXPECT_FALSE(hasSessionFolder(dataRoot));
}

}  // namespace
}  // namespace brindlet

#endif  // BRINDLET_APP_BINARY
