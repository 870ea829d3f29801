// The shortcut services' own errors and records, without a display.

#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <optional>
#include <string>

#include "DecodingError.h"
#include "HotKeys.h"
#include "ShortcutChange.h"
#include "ShortcutRecording.h"

namespace brindlet {
namespace {

// Sets the language variables for one case and puts them back afterwards.
class LanguageEnvironment {
 public:
  // Saves and clears the four variables before applying the case's values, so a language set on
  // the machine running the tests cannot leak into a case. A name outside these four would be set
  // but not restored, as the destructor goes through saved_ alone.
  explicit LanguageEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* current = g_getenv(name);
      // The text is copied before the variable is unset, since the pointer from g_getenv need not
      // stay valid after that. An unset variable is stored as nullopt, which keeps it apart from
      // one set to an empty string.
      saved_[name] = current ? std::optional<std::string>(current) : std::nullopt;
      g_unsetenv(name);
    }
    for (const auto& [name, value] : values) {
      g_setenv(name.c_str(), value.c_str(), TRUE);
    }
  }
  ~LanguageEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        g_setenv(name.c_str(), value->c_str(), TRUE);
      } else {
        // A variable that was absent before the case is removed again rather than left empty.
        g_unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Rows differ in the environment and the two texts expected from it. In "zh_CN:en" Chinese comes
// first and gives the Chinese texts; in "fr:zh" it comes second, and the result is English.
TEST(ShortcutServiceTextsTest, ErrorTextsFollowTheFirstPreferredLanguage) {
  const Shortcut ctrlAltT{"KeyT", true, true, false, false};
  const struct {
    std::map<std::string, std::string> environment;
    const char* unavailable;
    const char* notActive;
  } cases[] = {
      {{{"LANGUAGE", "en_US"}},
       "\u2303\u2325T \u2014 Shortcut unavailable. Choose another combination.",
       "Activate Settings before recording a shortcut."},
      {{{"LANGUAGE", "zh_CN:en"}},
       "\u2303\u2325T \u2014 快捷键不可用，请换一个组合。",
       "请先激活设置窗口，再录入快捷键。"},
      {{{"LANG", "zh_TW.UTF-8"}},
       "\u2303\u2325T \u2014 快捷键不可用，请换一个组合。",
       "请先激活设置窗口，再录入快捷键。"},
      // Chinese second does not count.
      {{{"LANGUAGE", "fr:zh"}},
       "\u2303\u2325T \u2014 Shortcut unavailable. Choose another combination.",
       "Activate Settings before recording a shortcut."},
      // No preferred language at all.
      {{{"LC_ALL", "C"}},
       "\u2303\u2325T \u2014 Shortcut unavailable. Choose another combination.",
       "Activate Settings before recording a shortcut."},
  };
  for (const auto& c : cases) {
    // Must be set up before the errors are made and live until their texts are checked. It ends
    // with the loop pass, so the next row starts from the original environment.
    LanguageEnvironment environment(c.environment);
    const SystemError unavailable = HotKeys::unavailable(ctrlAltT, -9878);
    EXPECT_EQ(unavailable.domain(), "Brindlet.HotKey");
    EXPECT_EQ(unavailable.code(), -9878);
    EXPECT_EQ(unavailable.description(), c.unavailable);
    const SystemError notActive = ShortcutRecording::notActive();
    EXPECT_EQ(notActive.domain(), "Brindlet.Recording");
    EXPECT_EQ(notActive.code(), 1);
    EXPECT_EQ(notActive.description(), c.notActive);
  }
}

TEST(ShortcutServiceTextsTest, RecordingStartsOnlyWhileTheApplicationIsActive) {
  bool applicationActive = false;
  // The callback reads the local flag by reference, so changing the flag between calls changes
  // what begin() sees.
  ShortcutRecording recording([&applicationActive] { return applicationActive; });
  EXPECT_THROW(recording.begin(), SystemError);
  EXPECT_FALSE(recording.active);
  applicationActive = true;
  recording.begin();
  EXPECT_TRUE(recording.active);
  // A failed start leaves a running recording as it was.
  applicationActive = false;
  EXPECT_THROW(recording.begin(), SystemError);
  EXPECT_TRUE(recording.active);
}

TEST(ShortcutServiceTextsTest, ShortcutChangeJsonRoundTripsAndRequiresEveryMember) {
  const ShortcutChange change{ShortcutTarget::open, Shortcut{"Space", true, true, false, false},
                              Shortcut{"Space", true, true, true, false}};
  const nlohmann::json json = change.toJson();
  EXPECT_EQ(json["target"], "open");
  EXPECT_EQ(json["requested"]["key"], "Space");
  EXPECT_EQ(json["replacement"]["shift"], true);
  EXPECT_EQ(ShortcutChange::fromJson(json), change);

  for (const char* member : {"target", "requested", "replacement"}) {
    // A fresh copy for each pass leaves exactly one member missing, so a failure points to the
    // member named in the message.
    nlohmann::json missing = json;
    missing.erase(member);
    EXPECT_THROW(ShortcutChange::fromJson(missing), DecodingError) << member;
  }
  nlohmann::json badTarget = json;
  badTarget["target"] = "paste";
  EXPECT_THROW(ShortcutChange::fromJson(badTarget), DecodingError);
  nlohmann::json badShortcut = json;
  // The outer member is still there; the gap is inside the nested shortcut and must surface as the
  // same error type.
  badShortcut["replacement"].erase("meta");
  EXPECT_THROW(ShortcutChange::fromJson(badShortcut), DecodingError);
}

}  // namespace
}  // namespace brindlet
