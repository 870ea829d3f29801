#include "Browser.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MainLoopRun.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

namespace fs = std::filesystem;

std::atomic<int> forks{0};

std::vector<std::string> readLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Forking this process (a WebKit one, hundreds of megabytes mapped) to start the browser held up
// its main loop for tens of milliseconds: the page tables copied, then a copy-on-write fault for
// every page the main thread wrote until the child had started the browser.
TEST(BrowserLauncherTest, StartsTheDefaultBrowserWithoutForkingThisProcess) {
  testing::TemporaryFolder home("brindlet-browser-test");
  ASSERT_FALSE(home.path().empty());
  // A default browser that writes down each link it is given; set before GLib reads the folders.
  const fs::path launches = home.path() / "launches";
  const fs::path browser = home.path() / "browser.sh";
  std::ofstream(browser) << "#!/bin/sh\necho \"$1\" >> '" << launches.string() << "'\n";
  fs::permissions(browser, fs::perms::owner_all);
  fs::create_directories(home.path() / "data" / "applications");
  fs::create_directories(home.path() / "config");
  std::ofstream(home.path() / "data" / "applications" / "test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << browser.string()
      << " %u\nMimeType=x-scheme-handler/https;\n";
  std::ofstream(home.path() / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n";
  g_setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), TRUE);
  pthread_atfork([] { ++forks; }, nullptr, nullptr);

  const std::vector<std::string> links{"https://example.test/a?n=1&m=2",
                                       "https://example.test/b#part"};
  BrowserLauncher launcher;
  for (const auto& link : links) {
    launcher.open(link);
  }
  EXPECT_TRUE(testing::runUntil([&] { return readLines(launches).size() >= links.size(); }, 30));
  // Each browser runs on its own once started: the two may write in either order.
  auto launched = readLines(launches);
  std::sort(launched.begin(), launched.end());
  EXPECT_EQ(launched, links);
  EXPECT_EQ(forks.load(), 0);
}

}  // namespace
}  // namespace brindlet
