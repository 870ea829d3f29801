/*
 * Exercises work scheduled on the main loop, a JSON settings file, the language list taken from
 * the environment, and the application's run loop. Scheduling tests queue callbacks that record
 * into locals, then turn the loop until the work is done, often a little longer to catch a stray
 * run. Settings tests put a file in a temporary folder and read it through UserDefaults, which
 * answers nullopt for what it can't use. The language list test changes process-wide variables, so
 * each case sets or clears all four. The last test ends the loop once by terminate() and once by a
 * signal.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Application.h"
#include "GuiTestSupport.h"
#include "MainQueue.h"
#include "PreferredLanguages.h"
#include "TemporaryFolder.h"
#include "UserDefaults.h"

namespace brindlet {
namespace {

using testing::runUntil;

TEST(MainQueue, WorkRunsLaterInOrderAndNotAfterItsHandleIsGone) {
  std::vector<std::string> ran;
  auto first = MainQueue::async([&] { ran.push_back("first"); });
  auto second = MainQueue::async([&] { ran.push_back("second"); });
  auto later = MainQueue::asyncAfter(0.05, [&] { ran.push_back("later"); });
  {
    // The handle dies at the closing brace, before the loop has turned, and that alone must cancel
    // the work.
    auto dropped = MainQueue::asyncAfter(0.01, [&] { ran.push_back("dropped"); });
  }
  auto cancelled = MainQueue::async([&] { ran.push_back("cancelled"); });
  cancelled.cancel();
  EXPECT_TRUE(ran.empty());  // nothing runs synchronously
  EXPECT_TRUE(first.isPending());

  // Waiting on the longest delay is enough: by 0.05 s the dropped work's 0.01 s has passed too, so
  // it would have shown up in the list.
  ASSERT_TRUE(runUntil([&] { return !later.isPending(); }, 10));
  testing::spin(0.05);  // a fixed wait: nothing more must run
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "later"}));
  EXPECT_FALSE(first.isPending());
}

TEST(MainQueue, DetachedWorkOutlivesItsHandle) {
  bool ran = false;
  // The handle is a temporary that dies at the end of this statement; without detach() its
  // destruction would cancel the work before the loop could run it.
  MainQueue::async([&] { ran = true; }).detach();
  EXPECT_TRUE(runUntil([&] { return ran; }, 10));
}

TEST(MainQueue, WorkMayDropItsOwnHandle) {
  // An optional lets the callback destroy the handle of the very work that is running, through
  // reset().
  std::optional<ScheduledWork> work;
  int runs = 0;
  work = MainQueue::async([&] {
    ++runs;
    work.reset();
  });
  testing::spin(0.05);  // a fixed wait: the work must not run again
  EXPECT_EQ(runs, 1);
}

TEST(MainQueue, RepeatingWorkRunsUntilCancelledEvenFromItsOwnCallback) {
  int fired = 0;
  // Declared before it is assigned, because the callback refers to the handle in order to cancel
  // it during its third run.
  ScheduledWork timer;
  timer = MainQueue::every(0.01, [&] {
    if (++fired == 3) {
      timer.cancel();
    }
  });
  EXPECT_TRUE(timer.isPending());
  ASSERT_TRUE(runUntil([&] { return !timer.isPending(); }, 10));
  testing::spin(0.05);  // a fixed wait: the timer must not fire again
  EXPECT_EQ(fired, 3);

  int once = 0;
  ScheduledWork oneShot = MainQueue::asyncAfter(0.01, [&] { ++once; });
  ASSERT_TRUE(runUntil([&] { return !oneShot.isPending(); }, 10));
  testing::spin(0.05);  // a fixed wait: a one-shot must not fire again
  EXPECT_EQ(once, 1);
}

TEST(MainQueue, NowIsMonotonicSeconds) {
  double start = MainQueue::now();
  // 20000 microseconds is 0.02 s. The lower bound leaves 1 ms for clock rounding, and the loose
  // upper one allows for a busy machine while still failing a clock that counts in milliseconds,
  // which would give about 20.
  g_usleep(20000);
  double elapsed = MainQueue::now() - start;
  EXPECT_GE(elapsed, 0.019);
  EXPECT_LT(elapsed, 5);
}

class UserDefaultsTest : public ::testing::Test {
 protected:
  // The stream is a temporary, so the text is flushed and the file closed before the call returns.
  // It creates no folders: the parent must exist first, or nothing is written.
  void write(const std::string& text) { std::ofstream(file()) << text; }
  std::filesystem::path file() const { return folder / "Brindlet" / "defaults.json"; }

  // Must stay above folder, which is initialized from it; members are initialized in order of
  // declaration.
  testing::TemporaryFolder scratch{"defaults"};
  const std::filesystem::path folder = scratch.path();
};

TEST_F(UserDefaultsTest, ReadsOnlyValuesOfTheRightType) {
  std::filesystem::create_directories(file().parent_path());
  write(R"({"locale": "zh-TW", "collectImages": "false", "on": true, "n": 1})");
  UserDefaults defaults(file());
  EXPECT_EQ(defaults.string("locale"), "zh-TW");
  EXPECT_EQ(defaults.boolean("on"), true);
  EXPECT_EQ(defaults.boolean("collectImages"), std::nullopt);  // a string is not a boolean
  // A number is not turned into text: n holds 1, yet reads the same as a missing key.
  EXPECT_EQ(defaults.string("n"), std::nullopt);
  EXPECT_EQ(defaults.string("missing"), std::nullopt);
}

TEST_F(UserDefaultsTest, UnreadableOrMalformedFilesReadAsEmpty) {
  UserDefaults defaults(file());
  EXPECT_EQ(defaults.string("locale"), std::nullopt);  // no file, no folder
  std::filesystem::create_directories(file().parent_path());
  // The array and the bare string are valid JSON, but their top level is not an object, so they
  // hold no keys.
  for (const std::string text : {"", "{", "[\"locale\"]", "\"locale\"", "{\"locale\": }"}) {
    write(text);
    EXPECT_EQ(defaults.string("locale"), std::nullopt) << text;
  }
  // Two short strings and a flag are ours: 64 KiB and 32 levels are plenty.
  write(R"({"locale":"ja"})" + std::string(65536, ' '));
  // The text is valid JSON, since trailing spaces are allowed, so size alone rules it out: 15 +
  // 65536 = 65551 bytes, 15 over 64 KiB.
  EXPECT_EQ(defaults.string("locale"), std::nullopt);
  write(R"({"locale":"ja","x":)" + std::string(32, '[') + std::string(32, ']') + "}");
  // Also well formed: 32 nested arrays inside the outer object make 33 levels, one too many.
  EXPECT_EQ(defaults.string("locale"), std::nullopt);
}

TEST_F(UserDefaultsTest, SetKeepsOtherKeysAndCreatesTheFolder) {
  UserDefaults defaults(file());
  defaults.set("locale", "ja");
  defaults.set("websiteAppearance", "paper");
  defaults.set("locale", "ko");
  // A second object has to get the values from disk, not from what the first may hold in memory.
  UserDefaults reread(file());
  EXPECT_EQ(reread.string("locale"), "ko");
  EXPECT_EQ(reread.string("websiteAppearance"), "paper");
  // Nothing but the file itself is left in the folder (no temporary copies).
  int entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  // A malformed file is replaced, not merged into.
  write("not json");
  defaults.set("locale", "es");
  EXPECT_EQ(UserDefaults(file()).string("locale"), "es");
}

TEST_F(UserDefaultsTest, FailedWriteThrowsAndLeavesTheFileAlone) {
  std::filesystem::create_directories(file());  // a folder where the file should be
  UserDefaults defaults(file());
  EXPECT_ANY_THROW(defaults.set("locale", "ja"));
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST(PreferredLanguages, LocaleNamesBecomeLanguageTags) {
  // The charset after the dot and the modifier after the @ are dropped and the underscore becomes
  // a hyphen: en_US.UTF-8@euro gives en-US. C, POSIX and an empty name stand for no language.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"zh_TW.UTF-8", "zh-TW"},
      {"sr@latin", "sr"},
      {"pt_BR", "pt-BR"},
      {"en_US.UTF-8@euro", "en-US"},
      {"ja", "ja"},
      {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, tag] : cases) {
    EXPECT_EQ(languageTagFromLocaleName(name), tag) << name;
  }
}

TEST(PreferredLanguages, ListComesFromLanguageThenTheMessagesLocale) {
  struct Env {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::vector<std::string> expected;
  };
  // LANGUAGE's entries come first, then one locale: LC_ALL before LC_MESSAGES before LANG. In the
  // first case zh_TW and zh_TW.UTF-8 both become zh-TW, which is listed once, and de-DE from LANG
  // follows.
  const Env cases[] = {
      {"zh_TW:fr:zh_TW.UTF-8", nullptr, nullptr, "de_DE.UTF-8", {"zh-TW", "fr", "de-DE"}},
      {nullptr, "es_ES.UTF-8", "ko_KR", "de_DE", {"es-ES"}},
      {nullptr, nullptr, "ko_KR.UTF-8", "de_DE", {"ko-KR"}},
      {"", nullptr, nullptr, "C.UTF-8", {}},
      {"C:POSIX", nullptr, nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    // A null value unsets the variable, which is a different case from setting it to an empty
    // string.
    auto set = [](const char* name, const char* value) {
      if (value) {
        g_setenv(name, value, TRUE);
      } else {
        g_unsetenv(name);
      }
    };
    set("LANGUAGE", c.language);
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    EXPECT_EQ(preferredLanguages(), c.expected) << (c.language ? c.language : "-");
  }
  // The last case leaves LANGUAGE set, and it would otherwise stay so for later tests in this
  // process.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    g_unsetenv(name);
  }
}

TEST(Application, ShutDownHookRunsOnceWhicheverWayTheLoopEnds) {
  for (bool bySignal : {false, true}) {
    Application app;
    int launched = 0;
    int terminated = 0;
    // Lives outside the launch callback, since a handle local to it would cancel the quit on
    // return and the loop would never end.
    std::optional<ScheduledWork> quit;
    app.setOnFinishLaunching([&] {
      ++launched;
      EXPECT_TRUE(app.isRunning());
      quit = MainQueue::asyncAfter(0.05, [&] {
        if (bySignal) {
          // The signal goes to the test process itself, so the application has to catch it:
          // SIGTERM's default action would kill the whole test run.
          std::raise(SIGTERM);
        } else {
          app.terminate();
          // A second request while the first is being carried out must not run the hook again.
          app.terminate();
        }
      });
    });
    app.setOnWillTerminate([&] { ++terminated; });
    char name[] = "gui_tests";
    char option[] = "--smoke-test";  // our own switches must not upset the application object
    char* argv[] = {name, option, nullptr};
    // Blocks until the loop ends, so the counts below are final.
    EXPECT_EQ(app.run(2, argv, false), 0);
    EXPECT_EQ(launched, 1) << bySignal;
    EXPECT_EQ(terminated, 1) << bySignal;
    EXPECT_FALSE(app.isRunning());
  }
}

}  // namespace
}  // namespace brindlet
