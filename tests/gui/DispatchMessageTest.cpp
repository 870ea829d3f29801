// The message receiver end to end: pages post as they would, the delegate acts, and we read what
// the pages received.

#include <gtest/gtest.h>

#include "DispatchTestDelegate.h"
#include "StoreError.h"
#include "Version.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::DelegateHarness;

class DispatchMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness.startFan());
    ASSERT_TRUE(harness.openSettingsView());
    note = harness.store().addText("kept note", "main").id;
    harness.record(harness.fan());
  }

  std::vector<std::string> noteIDs() {
    std::vector<std::string> ids;
    for (const auto& item : harness.store().items()) {
      ids.push_back(item.id);
    }
    return ids;
  }

  std::vector<std::string> receivedTypes(WebView& view) {
    std::vector<std::string> types;
    for (const auto& message : harness.received(view)) {
      types.push_back(message.value("type", ""));
    }
    return types;
  }

  DelegateHarness harness;
  std::string note;
};

enum class Sender { fan, settings, foreign };

struct RejectedCase {
  const char* name;
  Sender sender;
  json body;
  bool mainFrame = true;
};

// Each case is followed by a "copy" of a real note from the fan: its "copied" must be the only
// thing any page receives, and neither the notes nor the appearance may change.
TEST_F(DispatchMessageTest, RejectedMessagesChangeNothingAndGetNoReply) {
  const std::vector<RejectedCase> cases{
      {"createText from the settings view", Sender::settings,
       json{{"type", "createText"}, {"text", "from settings"}}},
      {"createText from a sub-frame", Sender::fan, json{{"type", "createText"}, {"text", "framed"}},
       false},
      {"createText from a view we do not own", Sender::foreign,
       json{{"type", "createText"}, {"text", "stranger"}}},
      {"createText without its text", Sender::fan, json{{"type", "createText"}}},
      {"updateText with a numeric text", Sender::fan,
       json{{"type", "updateText"}, {"id", note}, {"text", 5}}},
      {"copy with a numeric id", Sender::fan, json{{"type", "copy"}, {"id", 1}}},
      {"remove without an id", Sender::settings, json{{"type", "remove"}}},
      {"setAppearance outside its list", Sender::settings,
       json{{"type", "setAppearance"}, {"value", "neon"}}},
      {"setLocale outside the supported locales", Sender::fan,
       json{{"type", "setLocale"}, {"value", "fr"}}},
      {"checkUpdates from the fan", Sender::fan, json{{"type", "checkUpdates"}}},
      {"a type that is not listed", Sender::fan, json{{"type", "explode"}}},
      {"a type that is not a string", Sender::fan, json{{"type", 3}}},
  };
  WebView stranger;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = noteIDs();
    const auto appearance = harness.delegate().state().appearance();
    const auto locale = harness.delegate().state().locale();
    harness.record(harness.fan());
    harness.record(harness.settings());

    if (c.sender == Sender::foreign || !c.mainFrame) {
      auto& view = c.sender == Sender::foreign ? stranger : harness.fan();
      harness.delegate().bridge().receiveMessage(view, c.body, c.mainFrame);
    } else {
      harness.post(c.sender == Sender::fan ? harness.fan() : harness.settings(), c.body);
    }
    harness.post(harness.fan(), json{{"type", "copy"}, {"id", note}});

    EXPECT_EQ(receivedTypes(harness.fan()), std::vector<std::string>{"copied"});
    EXPECT_TRUE(receivedTypes(harness.settings()).empty());
    EXPECT_EQ(noteIDs(), before);
    EXPECT_EQ(harness.delegate().state().appearance(), appearance);
    EXPECT_EQ(harness.delegate().state().locale(), locale);
  }
}

TEST_F(DispatchMessageTest, AcceptedRowsActAndReply) {
  auto& delegate = harness.delegate();

  // A quick note from the fan becomes a note; its text reaches the fan with the first state
  // after it (the arrival's peek, or this push).
  harness.post(harness.fan(), json{{"type", "beginCompose"}});
  ASSERT_TRUE(delegate.state().composing());
  harness.record(harness.fan());
  harness.post(harness.fan(), json{{"type", "createText"}, {"text", "typed in the fan"}});
  ASSERT_EQ(harness.store().items().size(), 2u);
  const auto typed = harness.store().items().back();
  EXPECT_EQ(typed.text, "typed in the fan");
  EXPECT_FALSE(delegate.state().composing());
  delegate.statePush().state(false);
  const auto states = harness.receivedOfType(harness.fan(), "state");
  ASSERT_FALSE(states.empty());
  ASSERT_EQ(states.front()["items"].size(), 2u);
  EXPECT_EQ(states.front()["items"][1].value("text", ""), "typed in the fan");

  // "copy" answers the sender, whichever view it is.
  harness.record(harness.settings());
  harness.post(harness.settings(), json{{"type", "copy"}, {"id", typed.id}});
  EXPECT_EQ(harness.receivedOfType(harness.settings(), "copied"),
            json::array({json{{"type", "copied"}, {"id", typed.id}}}));

  // The appearance changes and every ready view hears it at once.
  harness.record(harness.fan());
  harness.post(harness.settings(), json{{"type", "setAppearance"}, {"value", "paper"}});
  EXPECT_EQ(delegate.state().appearance(), "paper");
  for (auto* view : {&harness.fan(), &harness.settings()}) {
    const auto pushed = harness.receivedOfType(*view, "state");
    ASSERT_FALSE(pushed.empty());
    EXPECT_EQ(pushed.back()["appearance"], "paper");
  }

  harness.post(harness.fan(), json{{"type", "setLocale"}, {"value", "ja"}});
  EXPECT_EQ(delegate.state().locale(), "ja");

  // Testing mode answers the update check itself.
  harness.record(harness.settings());
  harness.post(harness.settings(), json{{"type", "checkUpdates"}});
  const auto version = currentVersion();
  EXPECT_EQ(harness.receivedOfType(harness.settings(), "updateStatus"),
            json::array({json{{"type", "updateStatus"},
                              {"value",
                               {{"status", "upToDate"},
                                {"currentVersion", version},
                                {"latestVersion", "v" + version}}}}}));

  // "remove" drops the note and its thumbnail entry, and the fan stops listing it.
  harness.post(harness.fan(), json{{"type", "preview"}, {"id", typed.id}});
  ASSERT_TRUE(delegate.state().previewing());
  delegate.previews().store(typed.fileURL, "data:image/png;base64,stale");
  harness.record(harness.fan());
  harness.post(harness.fan(), json{{"type", "remove"}, {"id", typed.id}});
  EXPECT_EQ(noteIDs(), std::vector<std::string>{note});
  EXPECT_FALSE(delegate.previews().cached(typed.fileURL).has_value());
  EXPECT_FALSE(delegate.state().previewing());
  const auto afterRemove = harness.receivedOfType(harness.fan(), "state");
  ASSERT_FALSE(afterRemove.empty());
  EXPECT_EQ(afterRemove.back()["count"], 1);

  // "clearNotes" empties the store and the thumbnail cache.
  delegate.previews().store(harness.store().items().front().fileURL, "");
  harness.post(harness.settings(), json{{"type", "clearNotes"}});
  EXPECT_TRUE(harness.store().items().empty());
  EXPECT_TRUE((delegate.previews().size() == 0));
}

TEST_F(DispatchMessageTest, RemoveOfAnUnknownNoteReportsItAndChangesNothing) {
  harness.post(harness.fan(), json{{"type", "preview"}, {"id", note}});
  ASSERT_TRUE(harness.delegate().state().previewing());
  // The preview's own replies come first: they are recorded until no more come, then forgotten.
  harness.record(harness.fan());
  harness.record(harness.settings());
  ASSERT_TRUE(testing::runUntilSteady(
      [&] {
        return std::pair{harness.evaluate(harness.fan(), "window.__received.length"),
                         harness.evaluate(harness.settings(), "window.__received.length")};
      },
      0.3));
  harness.record(harness.fan());
  harness.record(harness.settings());
  harness.post(harness.fan(), json{{"type", "remove"}, {"id", "NO-SUCH-NOTE"}});

  const auto text = harness.delegate().presentation().localizedError(StoreError::unknownItem());
  EXPECT_EQ(harness.delegate().state().lastError(), text);
  // Reported once, to every ready view, and nothing else happened.
  for (auto* view : {&harness.fan(), &harness.settings()}) {
    EXPECT_EQ(harness.received(*view), json::array({json{{"type", "error"}, {"message", text}}}));
  }
  EXPECT_EQ(noteIDs(), std::vector<std::string>{note});
  EXPECT_TRUE(harness.delegate().state().previewing());
}

// A page can hand the bridge any text as a post (the bridge's own event, which a page script may
// dispatch). Nesting a million deep crashed the receiver as it copied the value; megabytes were
// parsed before anything looked at them. Both are dropped unread, like any refused message.
TEST_F(DispatchMessageTest, DeepOrOversizedPostsAreDroppedUnread) {
  const auto postRaw = [&](WebView& view, const std::string& build) {
    harness.evaluate(view,
                     "(() => { const deep = (n) => '['.repeat(n) + ']'.repeat(n);"
                     " dispatchEvent(new CustomEvent('brindlet-bridge-post', {detail: " +
                         build + "})); return true; })()");
    testing::spin(0.1);  // a fixed wait: a refused message must not act
  };
  const auto appearance = harness.delegate().state().appearance();
  ASSERT_NE(appearance, "paper");
  harness.record(harness.fan());
  harness.record(harness.settings());

  postRaw(harness.fan(), R"('{"type":"surfaces","surfaces":[{"x":' + deep(1000000) + '}]}')");
  postRaw(harness.settings(),
          R"('{"type":"savePreferences","value":{"collectImages":' + deep(1000000) + '}}')");
  // A valid message, but over the size any page message needs.
  postRaw(harness.fan(),
          R"('{"type":"setAppearance","value":"paper","pad":"' + 'x'.repeat(2 << 20) + '"}')");
  harness.post(harness.fan(), json{{"type", "copy"}, {"id", note}});

  EXPECT_EQ(receivedTypes(harness.fan()), std::vector<std::string>{"copied"});
  EXPECT_TRUE(receivedTypes(harness.settings()).empty());
  EXPECT_EQ(harness.delegate().state().appearance(), appearance);
  EXPECT_FALSE(harness.delegate().state().lastError().has_value());

  // The same message within the bounds acts.
  postRaw(harness.fan(),
          R"('{"type":"setAppearance","value":"paper","pad":"' + 'x'.repeat(1000) + '"}')");
  testing::runUntil([&] { return harness.delegate().state().appearance() == "paper"; }, 10);
  EXPECT_EQ(harness.delegate().state().appearance(), "paper");
}

// Any JSON value may arrive as "value"; only a settings record may be saved.
TEST_F(DispatchMessageTest, SavePreferencesWithAnUndecodableValueReportsAnError) {
  const std::vector<json> values{7,       "text",         json::array({1, 2}),
                                 nullptr, json::object(), json{{"collectImages", "yes"}}};
  for (const auto& value : values) {
    SCOPED_TRACE(value.dump());
    harness.delegate().bridge().clearLastError();
    harness.record(harness.settings());
    harness.post(harness.settings(), json{{"type", "savePreferences"}, {"value", value}});
    const auto errors = harness.receivedOfType(harness.settings(), "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].value("message", "").empty());
    EXPECT_TRUE(harness.delegate().state().lastError().has_value());
  }

  // A record that decodes goes on to be saved, with no error.
  harness.delegate().bridge().clearLastError();
  harness.record(harness.settings());
  harness.post(harness.settings(), json{{"type", "savePreferences"},
                                        {"value", {{"collectImages", false}}},
                                        {"editingShortcut", "sideways"}});
  EXPECT_TRUE(harness.receivedOfType(harness.settings(), "error").empty());
  EXPECT_FALSE(harness.delegate().state().lastError().has_value());
}

// A settings view that becomes ready pushes state to every ready view, then gets the
// preferences and the last error; the fan gets only the state.
TEST_F(DispatchMessageTest, ReadyFromSettingsSendsStatePreferencesAndLastError) {
  harness.post(harness.fan(), json{{"type", "remove"}, {"id", "NO-SUCH-NOTE"}});
  const auto lastError = harness.delegate().state().lastError();
  ASSERT_TRUE(lastError.has_value());
  harness.record(harness.fan());
  harness.record(harness.settings());

  harness.post(harness.settings(), json{{"type", "ready"}});

  EXPECT_EQ(receivedTypes(harness.settings()),
            (std::vector<std::string>{"state", "preferences", "error"}));
  EXPECT_EQ(harness.receivedOfType(harness.settings(), "error").back()["message"], *lastError);
  EXPECT_EQ(receivedTypes(harness.fan()), std::vector<std::string>{"state"});
}

}  // namespace
}  // namespace brindlet
