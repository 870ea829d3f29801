/*
 * Checks how acceptMessage turns a JSON body and its sender into an accepted message or into
 * nothing. Labelled single bodies run through a parameterized suite, while a second table pairs
 * message types with their senders and is crossed with the four sender roles. Both reach the code
 * under test through one helper, which supplies the recording flag and the locale list as context.
 * The last tests look inside accepted messages and at the effect of the recording flag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "MessageAcceptance.h"

namespace brindlet {
namespace {

using Json = nlohmann::json;

// The locales that setLocale may name in these tests. The "locale fr" row depends on "fr" being
// absent from this list.
const std::vector<std::string> kLocales{"en", "zh-Hans", "zh-Hant", "ja", "ko", "es"};

// An empty result means that the body was dropped. The recording flag defaults to idle, so only
// the test about recording has to pass it.
std::optional<AcceptedMessage> accept(const Json& body, SenderRole sender, bool recording = false) {
  return acceptMessage(body, sender, AcceptContext{recording, kLocales});
}

// One row of the suite. The label also becomes the test's name, so it has to stay unique even
// after its punctuation and spaces have been replaced.
struct Case {
  const char* label;
  Json body;
  SenderRole sender;
  bool accepted;
};

class AcceptanceTable : public ::testing::TestWithParam<Case> {};

// Only acceptance is compared here; what an accepted message carries is checked in
// CarriesCheckedFields.
TEST_P(AcceptanceTable, AcceptsOrDrops) {
  const auto& c = GetParam();
  // The dump is cut to 200 characters because some rows hold texts of more than 65,000 bytes,
  // which would swamp a failure report.
  EXPECT_EQ(accept(c.body, c.sender).has_value(), c.accepted) << c.body.dump().substr(0, 200);
}

// JSON text has no way to write infinity or NaN, but a Json value can hold such a double. The rows
// therefore put them straight into the body to show that numeric fields must be finite.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// "é" is two bytes: 32768 of them are exactly 65536 bytes but only 32768 characters.
const std::string kMaxAscii(65536, 'a');
// One byte more than the longest text accepted for copyText. createText takes the same string,
// which shows that the limit belongs to the message type and not to text fields in general.
const std::string kOverAscii(65537, 'a');
// Builds the text from the two UTF-8 bytes of "é", so the result is 2 × count bytes long. With
// 32769 it has 65538 bytes but only 32769 characters: a limit that counted characters would let it
// through, and the row expecting a drop would fail.
std::string repeatAccent(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += "\xC3\xA9";
  }
  return text;
}

using S = SenderRole;

// Rows that belong together differ in one respect, so a failure points at a single rule. The
// height rows, for example, accept both ends, 350 and 860, and drop 349.5 and 860.1 just outside
// them. An integer and a float are both used for accepted heights, since either may arrive as a
// JSON number.
INSTANTIATE_TEST_SUITE_P(
    Messages, AcceptanceTable,
    ::testing::Values(
        // Bodies that are not messages.
        Case{"array body", Json::array({"ready"}), S::fan, false},
        Case{"string body", Json("ready"), S::fan, false},
        Case{"no type", Json{{"id", "a"}}, S::fan, false},
        Case{"numeric type", Json{{"type", 1}}, S::fan, false},
        Case{"unknown type", Json{{"type", "explode"}}, S::fan, false},
        Case{"type is case-sensitive", Json{{"type", "Ready"}}, S::fan, false},
        Case{"ready from a float", Json{{"type", "ready"}}, S::floatNote, true},
        // Senders.
        Case{"createText from fan", Json{{"type", "createText"}, {"text", "x"}}, S::fan, true},
        Case{"createText from settings", Json{{"type", "createText"}, {"text", "x"}}, S::settings,
             false},
        Case{"createText from float", Json{{"type", "createText"}, {"text", "x"}}, S::floatNote,
             false},
        Case{"quit from fan", Json{{"type", "quit"}}, S::fan, false},
        Case{"quit from settings", Json{{"type", "quit"}}, S::settings, false},
        Case{"quit from popup", Json{{"type", "quit"}}, S::popup, true},
        Case{"checkUpdates from popup", Json{{"type", "checkUpdates"}}, S::popup, false},
        Case{"surfaces from settings", Json{{"type", "surfaces"}, {"surfaces", Json::array()}},
             S::settings, false},
        Case{"savePreferences from popup",
             Json{{"type", "savePreferences"}, {"value", Json::object()}}, S::popup, true},
        Case{"savePreferences from fan",
             Json{{"type", "savePreferences"}, {"value", Json::object()}}, S::fan, false},
        Case{"float from float", Json{{"type", "float"}, {"id", "n"}}, S::floatNote, true},
        // Missing and mistyped fields.
        Case{"copy without id", Json{{"type", "copy"}}, S::fan, false},
        Case{"copy with numeric id", Json{{"type", "copy"}, {"id", 3}}, S::fan, false},
        Case{"updateText without text", Json{{"type", "updateText"}, {"id", "n"}}, S::fan, false},
        Case{"createText with null text", Json{{"type", "createText"}, {"text", nullptr}}, S::fan,
             false},
        Case{"resizeFloat with string delta",
             Json{{"type", "resizeFloat"}, {"id", "n"}, {"delta", "4"}}, S::floatNote, false},
        Case{"resizeFloat with boolean delta",
             Json{{"type", "resizeFloat"}, {"id", "n"}, {"delta", true}}, S::floatNote, false},
        Case{"resizeFloat with infinite delta",
             Json{{"type", "resizeFloat"}, {"id", "n"}, {"delta", kInf}}, S::floatNote, false},
        Case{"setFloatOpacity with NaN",
             Json{{"type", "setFloatOpacity"}, {"id", "n"}, {"opacity", kNaN}}, S::floatNote,
             false},
        Case{"setFloatOpacity with integer",
             Json{{"type", "setFloatOpacity"}, {"id", "n"}, {"opacity", 1}}, S::floatNote, true},
        Case{"surfaces not a list", Json{{"type", "surfaces"}, {"surfaces", Json::object()}},
             S::fan, false},
        Case{"surfaces with a non-object entry",
             Json{{"type", "surfaces"}, {"surfaces", Json::array({Json::object(), 3})}}, S::fan,
             false},
        Case{"surfaces empty list", Json{{"type", "surfaces"}, {"surfaces", Json::array()}}, S::fan,
             true},
        Case{"savePreferences without value", Json{{"type", "savePreferences"}}, S::settings,
             false},
        Case{"savePreferences with a non-object value",
             Json{{"type", "savePreferences"}, {"value", 7}}, S::settings, true},
        // Text byte limits of copyText and dragText.
        Case{"copyText 65536 bytes", Json{{"type", "copyText"}, {"text", kMaxAscii}}, S::popup,
             true},
        Case{"copyText 65537 bytes", Json{{"type", "copyText"}, {"text", kOverAscii}}, S::popup,
             false},
        Case{"copyText empty", Json{{"type", "copyText"}, {"text", ""}}, S::fan, false},
        Case{"copyText white space only", Json{{"type", "copyText"}, {"text", " "}}, S::fan, true},
        Case{"copyText 65536 bytes of accents",
             Json{{"type", "copyText"}, {"text", repeatAccent(32768)}}, S::fan, true},
        Case{"copyText 65538 bytes of accents",
             Json{{"type", "copyText"}, {"text", repeatAccent(32769)}}, S::fan, false},
        Case{"dragText 65537 bytes", Json{{"type", "dragText"}, {"text", kOverAscii}}, S::fan,
             false},
        Case{"dragText empty", Json{{"type", "dragText"}, {"text", ""}}, S::fan, false},
        Case{"createText over the limit is left to the store",
             Json{{"type", "createText"}, {"text", kOverAscii}}, S::fan, true},
        // Preferences height.
        Case{"height 350", Json{{"type", "resizePreferences"}, {"height", 350}}, S::settings, true},
        Case{"height 860", Json{{"type", "resizePreferences"}, {"height", 860.0}}, S::settings,
             true},
        Case{"height 349.5", Json{{"type", "resizePreferences"}, {"height", 349.5}}, S::settings,
             false},
        Case{"height 860.1", Json{{"type", "resizePreferences"}, {"height", 860.1}}, S::settings,
             false},
        Case{"height infinite", Json{{"type", "resizePreferences"}, {"height", kInf}}, S::settings,
             false},
        Case{"height as text", Json{{"type", "resizePreferences"}, {"height", "500"}}, S::settings,
             false},
        // Listed values.
        Case{"appearance paper", Json{{"type", "setAppearance"}, {"value", "paper"}}, S::fan, true},
        Case{"appearance dark", Json{{"type", "setAppearance"}, {"value", "dark"}}, S::fan, false},
        Case{"appearance capitalised", Json{{"type", "setAppearance"}, {"value", "Glass"}},
             S::settings, false},
        Case{"locale zh-Hans", Json{{"type", "setLocale"}, {"value", "zh-Hans"}}, S::settings,
             true},
        Case{"locale fr", Json{{"type", "setLocale"}, {"value", "fr"}}, S::settings, false},
        Case{"locale as number", Json{{"type", "setLocale"}, {"value", 1}}, S::settings, false}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // GoogleTest allows only letters, digits and underscores in parameter names, so every other
      // character becomes an underscore: "height 349.5" turns into "height_349_5". Two labels that
      // differ only in such characters would produce the same name, which GoogleTest rejects.
      std::string name;
      for (const char* p = info.param.label; *p; ++p) {
        // The cast matters because std::isalnum has undefined behaviour for negative values, which
        // a plain char can hold.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

// The dispatch table's 37 message types and who may send each, in the table's order. Written
// out here rather than taken from the code under test.
struct TypeRow {
  const char* type;
  // The roles that may send the type. A role left out of the list is expected to be refused, so an
  // omission is tested just as an entry is.
  std::vector<SenderRole> senders;
};
// Serves twice: as the sender list of unrestricted types and as the set of roles that the table
// test loops over. A new role has to be added here to be tested at all. It must also stay above
// kDispatchTable, which copies it during initialization.
const std::vector<SenderRole> kAnySender{S::fan, S::settings, S::popup, S::floatNote};
const std::vector<TypeRow> kDispatchTable{
    {"ready", kAnySender},
    {"collapse", kAnySender},
    {"closePreview", kAnySender},
    {"beginCompose", {S::fan}},
    {"endCompose", {S::fan}},
    {"createText", {S::fan}},
    {"updateText", {S::fan}},
    {"copyText", kAnySender},
    {"collectText", {S::fan}},
    {"dragText", {S::fan}},
    {"preview", {S::fan}},
    {"ocr", kAnySender},
    {"float", kAnySender},
    {"closeFloat", kAnySender},
    {"moveFloat", kAnySender},
    {"resizeFloat", kAnySender},
    {"setFloatOpacity", kAnySender},
    {"checkUpdates", {S::settings}},
    {"openUrl", kAnySender},
    {"pin", kAnySender},
    {"unpin", kAnySender},
    {"openPreferences", kAnySender},
    {"quit", {S::popup}},
    {"setAppearance", kAnySender},
    {"setLocale", kAnySender},
    {"clearNotes", kAnySender},
    {"surfaces", {S::fan}},
    {"moveWindow", {S::settings}},
    {"close", kAnySender},
    {"savePreferences", {S::settings, S::popup}},
    {"beginShortcutRecording", {S::settings}},
    {"endShortcutRecording", {S::settings}},
    {"minimizePreferences", {S::settings}},
    {"resizePreferences", {S::settings}},
    {"copy", kAnySender},
    {"remove", kAnySender},
    {"drag", kAnySender},
};

// A body of `type` with every field any type needs, each well formed.
Json wellFormed(const std::string& type) {
  // Only "value" depends on the type, because its users want different things: setLocale needs an
  // entry of kLocales, savePreferences gets an object, and "glass" suits setAppearance. The height
  // of 400 lies within the accepted 350 to 860. Fields that a type has no use for stay in the
  // body, so the table test also shows that extra fields do not cause a drop.
  return Json{{"type", type},
              {"id", "n"},
              {"text", "t"},
              {"url", "https://example.org"},
              {"value", type == "setLocale"         ? Json("en")
                        : type == "savePreferences" ? Json::object()
                                                    : Json("glass")},
              {"delta", 1},
              {"opacity", 0.5},
              {"height", 400},
              {"surfaces", Json::array()}};
}

// Tries 37 types with 4 senders, 148 pairs in all. Since every body is well formed and recording
// is idle, a refusal can only be due to the sender.
TEST(DispatchAcceptance, EveryTypeIsAcceptedFromItsSendersOnly) {
  ASSERT_EQ(kDispatchTable.size(), 37u);
  for (const auto& row : kDispatchTable) {
    for (const auto sender : kAnySender) {
      const bool allowed =
          std::find(row.senders.begin(), row.senders.end(), sender) != row.senders.end();
      // Relies on the helper's default of idle: with recording under way, beginShortcutRecording
      // would be dropped even from settings.
      const auto message = accept(wellFormed(row.type), sender);
      EXPECT_EQ(message.has_value(), allowed)
          << row.type << " from sender " << static_cast<int>(sender);
      if (message) {
        // Turns the parsed type back into its name. Without this, two types with the same senders
        // could be swapped, such as pin and unpin, and acceptance alone would not show it.
        EXPECT_EQ(messageTypeName(message->type), row.type);
      }
    }
  }
}

// Works in the opposite direction to the test before it: from the enum's values to the table. The
// loop needs the values to run from 0 without gaps and drag to be the last of them, so a new type
// belongs before drag.
TEST(DispatchAcceptance, TheCodeKnowsNoTypeBeyondTheTable) {
  for (int raw = 0; raw <= static_cast<int>(MessageType::drag); ++raw) {
    const auto name = messageTypeName(static_cast<MessageType>(raw));
    const bool listed = std::any_of(kDispatchTable.begin(), kDispatchTable.end(),
                                    [&](const TypeRow& row) { return name == row.type; });
    EXPECT_TRUE(listed) << name;
  }
  // The highest value plus one is the number of types, here 36 + 1 = 37. An added type without a
  // row in the table makes this fail.
  EXPECT_EQ(static_cast<std::size_t>(MessageType::drag) + 1, kDispatchTable.size());
}

// The ASSERT_TRUE after each call ends the test if the message was dropped, so that the lines
// after it never dereference an empty optional.
TEST(DispatchAcceptance, CarriesCheckedFields) {
  const auto update = accept(Json{{"type", "updateText"}, {"id", "n1"}, {"text", "hi"}}, S::fan);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->id, "n1");
  EXPECT_EQ(update->text, "hi");

  const auto resize =
      accept(Json{{"type", "resizeFloat"}, {"id", "f"}, {"delta", -12.5}}, S::floatNote);
  ASSERT_TRUE(resize);
  // The delta keeps its sign and its fraction; acceptance asks only for a finite number and does
  // not round or clamp this one.
  EXPECT_EQ(resize->delta, -12.5);

  const auto height = accept(Json{{"type", "resizePreferences"}, {"height", 512}}, S::settings);
  ASSERT_TRUE(height);
  EXPECT_EQ(height->height, 512);

  // The list has to arrive unchanged, with its entries' fields intact.
  const Json list = Json::array({Json{{"id", "a"}, {"x", 1}}});
  const auto surfaces = accept(Json{{"type", "surfaces"}, {"surfaces", list}}, S::fan);
  ASSERT_TRUE(surfaces);
  EXPECT_EQ(surfaces->surfaces, list);

  const auto locale = accept(Json{{"type", "setLocale"}, {"value", "ko"}}, S::popup);
  ASSERT_TRUE(locale);
  EXPECT_EQ(locale->value, "ko");
}

// editingShortcut sits beside "value" in the body, not inside it. An unknown word, a number or a
// missing key all read as none, and none of them causes the message to be dropped.
TEST(DispatchAcceptance, SavePreferencesReadsEditingShortcut) {
  const Json value{{"collectImages", true}};
  struct Row {
    Json editing;
    EditingShortcut expected;
  };
  const std::vector<Row> rows{{"text", EditingShortcut::text},
                              {"open", EditingShortcut::open},
                              {"both", EditingShortcut::none},
                              {1, EditingShortcut::none},
                              {nullptr, EditingShortcut::none}};
  for (const auto& row : rows) {
    Json body{{"type", "savePreferences"}, {"value", value}};
    // A null row stands for a missing key: the field is left out of the body instead of being sent
    // as JSON null.
    if (!row.editing.is_null()) {
      body["editingShortcut"] = row.editing;
    }
    const auto message = accept(body, S::settings);
    ASSERT_TRUE(message) << row.editing;
    EXPECT_EQ(message->editingShortcut, row.expected) << row.editing;
    // The preferences are exactly the "value" object, with the shortcut field kept out of them.
    EXPECT_EQ(message->preferences, value);
  }
  // A null value is still a value: decoding it fails later and is reported, not dropped here.
  EXPECT_TRUE(accept(Json{{"type", "savePreferences"}, {"value", nullptr}}, S::settings));
}

TEST(DispatchAcceptance, RecordingStartsOnlyFromSettingsWhileIdle) {
  // The same body is sent three times. Between the first two calls only the flag changes, and
  // between the first and the third only the sender, so each rule is seen to refuse on its own.
  const Json begin{{"type", "beginShortcutRecording"}};
  EXPECT_TRUE(accept(begin, S::settings, false));
  EXPECT_FALSE(accept(begin, S::settings, true));
  EXPECT_FALSE(accept(begin, S::popup, false));
  // Ending is not guarded by the flag.
  EXPECT_TRUE(accept(Json{{"type", "endShortcutRecording"}}, S::settings, true));
}

}  // namespace
}  // namespace brindlet
