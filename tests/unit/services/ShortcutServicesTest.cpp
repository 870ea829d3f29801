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
  // Each of the four variables is saved and then unset before a value is applied, so a case sees
  // just the ones it names and the locale of the machine running the tests cannot leak in. A name
  // outside these four would be set here but not put back, since the destructor walks saved_.
  explicit LanguageEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* current = g_getenv(name);
      // The value is copied before g_unsetenv, as the pointer from g_getenv may not survive a
      // change to the environment. An unset variable is kept as nullopt, distinct from one set to
      // an empty string.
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
        g_unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(ShortcutServicesTest, ErrorTextsFollowTheFirstPreferredLanguage) {
  const Shortcut ctrlAltT{"KeyT", true, true, false, false};
  // The first entry decides: "zh_CN:en" gives Chinese, while "fr:zh" gives English although
  // Chinese is on the list. A zh_TW locale gets the same Chinese text as zh_CN.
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
    // Lives for one pass of the loop, so both errors are made and read under the case's variables,
    // and these are put back before the next case saves them again.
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

TEST(ShortcutServicesTest, RecordingStartsOnlyWhileTheApplicationIsActive) {
  bool applicationActive = false;
  // The callback reads the local by reference, so flipping applicationActive changes what the next
  // begin() learns without building a new recording.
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

TEST(ShortcutServicesTest, ShortcutChangeJsonRoundTripsAndRequiresEveryMember) {
  // The two shortcuts differ in shift alone, so a round trip that swapped requested and
  // replacement would break the equality below.
  const ShortcutChange change{ShortcutTarget::open, Shortcut{"Space", true, true, false, false},
                              Shortcut{"Space", true, true, true, false}};
  const nlohmann::json json = change.toJson();
  EXPECT_EQ(json["target"], "open");
  EXPECT_EQ(json["requested"]["key"], "Space");
  EXPECT_EQ(json["replacement"]["shift"], true);
  EXPECT_EQ(ShortcutChange::fromJson(json), change);
  // Two equal changes must come back as two: the list form neither merges duplicates nor drops
  // them.
  EXPECT_EQ(shortcutChangesFromJson(shortcutChangesToJson({change, change})),
            (std::vector<ShortcutChange>{change, change}));
  // A single change is an object, not a list, and the list reader refuses it instead of wrapping
  // it.
  EXPECT_THROW(shortcutChangesFromJson(json), DecodingError);

  for (const char* member : {"target", "requested", "replacement"}) {
    // Starts from the complete object on each pass, so the exception can be blamed on the one
    // erased member.
    nlohmann::json missing = json;
    missing.erase(member);
    EXPECT_THROW(ShortcutChange::fromJson(missing), DecodingError) << member;
  }
  nlohmann::json badTarget = json;
  badTarget["target"] = "paste";
  EXPECT_THROW(ShortcutChange::fromJson(badTarget), DecodingError);
  nlohmann::json badShortcut = json;
  // meta is false in this replacement, yet leaving it out is an error: an absent modifier is not
  // read as false.
  badShortcut["replacement"].erase("meta");
  EXPECT_THROW(ShortcutChange::fromJson(badShortcut), DecodingError);
}

TEST(ShortcutServicesTest, ChangeHintsStayOnlyWhileTheirShortcutIsLeftAlone) {
  using T = ShortcutTarget;
  const Shortcut ctrlAltT{"KeyT", true, true, false, false};
  const Shortcut ctrlAltShiftT{"KeyT", true, true, true, false};
  const Shortcut ctrlAltSpace{"Space", true, true, false, false};
  const Shortcut ctrlAltShiftSpace{"Space", true, true, true, false};
  const Shortcut ctrlAltY{"KeyY", true, true, false, false};
  const Shortcut ctrlAltShiftY{"KeyY", true, true, true, false};
  const ShortcutChange openHint{T::open, ctrlAltSpace, ctrlAltShiftSpace};
  const ShortcutChange textHint{T::text, ctrlAltT, ctrlAltShiftT};
  const ShortcutChange newTextHint{T::text, ctrlAltY, ctrlAltShiftY};
  // Both saved shortcuts equal the replacements named in openHint and textHint, the state in which
  // those hints apply.
  AppPreferences old;
  old.textShortcut = ctrlAltShiftT;
  old.openShortcut = ctrlAltShiftSpace;
  AppPreferences newText = old;
  newText.textShortcut = ctrlAltY;

  // A kept hint survives if its target is not being edited and its shortcut is the same in
  // requested and old; fresh hints follow the survivors. In the first case editing is text, so
  // textHint goes, openHint stays and newTextHint is appended. In the third nothing is being
  // edited, but the text shortcut moves from ctrlAltShiftT to ctrlAltY, which drops textHint.
  const struct {
    const char* name;
    std::vector<ShortcutChange> kept;
    std::vector<ShortcutChange> fresh;
    std::optional<ShortcutTarget> editing;
    AppPreferences requested;
    std::vector<ShortcutChange> expected;
  } cases[] = {
      {"a new text shortcut refused: the open hint stays",
       {openHint, textHint},
       {newTextHint},
       T::text,
       newText,
       {openHint, newTextHint}},
      {"the edited target loses its hint even when unchanged",
       {openHint, textHint},
       {},
       T::open,
       old,
       {textHint}},
      {"a shortcut the user changed loses its hint", {textHint}, {}, std::nullopt, newText, {}},
      {"nothing touched: every hint stays",
       {openHint, textHint},
       {},
       std::nullopt,
       old,
       {openHint, textHint}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mergeSavedChanges(c.kept, c.fresh, c.editing, c.requested, old), c.expected)
        << c.name;
  }

  // A recheck replaces the hint of a target it has news about and leaves the others; with no news
  // nothing is removed.
  EXPECT_EQ(mergeRecheckedChanges({openHint, textHint}, {newTextHint}),
            (std::vector<ShortcutChange>{openHint, newTextHint}));
  EXPECT_EQ(mergeRecheckedChanges({openHint}, {}), std::vector<ShortcutChange>{openHint});
}

}  // namespace
}  // namespace brindlet
