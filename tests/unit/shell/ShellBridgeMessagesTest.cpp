#include <gtest/gtest.h>

#include "BridgeMessages.h"

namespace brindlet {
namespace {

using nlohmann::json;

TEST(ShellBridgeMessages, StateCarriesEveryFieldAndOmitsAbsentSizesAndContents) {
  StateFields fields;
  fields.items = {{"A", "text", "Hello", std::nullopt, std::nullopt, "Hello\n", std::nullopt},
                  {"B", "image", "Image", 640, 480, std::nullopt, ""}};
  fields.locale = "ja";
  fields.focus = true;
  fields.appearance = "paper";
  fields.count = 2;
  fields.version = "1.1.5";
  const json expected = json::parse(R"({
    "type": "state", "locale": "ja", "expanded": false, "reducedMotion": false, "focus": true,
    "pinned": false, "arming": false, "appearance": "paper", "count": 2, "platform": "macos",
    "version": "1.1.5",
    "items": [{"id": "A", "kind": "text", "title": "Hello", "text": "Hello\n"},
              {"id": "B", "kind": "image", "title": "Image", "width": 640, "height": 480,
               "preview": ""}]
  })");
  EXPECT_EQ(stateMessage(fields), expected);

  // Seen notes travel without contents, and a text note never gets a size key.
  const json seen = noteObject({"A", "text", "Hello", std::nullopt, std::nullopt, {}, {}});
  EXPECT_EQ(seen, json::parse(R"({"id": "A", "kind": "text", "title": "Hello"})"));
}

TEST(ShellBridgeMessages, CatalogueShapes) {
  const std::vector<std::pair<json, std::string>> cases{
      {pointerMessage(std::nullopt), R"({"type":"pointer","x":null,"y":null})"},
      {pointerMessage(Point{3.5, 40}), R"({"type":"pointer","x":3.5,"y":40.0})"},
      {errorMessage("boom"), R"({"type":"error","message":"boom"})"},
      {dropTargetMessage(true), R"({"type":"dropTarget","active":true})"},
      {previewImageMessage("A", "data:x"), R"({"type":"previewImage","id":"A","src":"data:x"})"},
      {ocrResultMessage("A", "read", std::nullopt),
       R"({"type":"ocrResult","id":"A","text":"read"})"},
      {ocrResultMessage("A", "ignored", "err.ocrEmpty"),
       R"({"type":"ocrResult","id":"A","text":"","error":"err.ocrEmpty"})"},
      {updateStatusMessage({"upToDate", "1.1.5", "v1.1.5", std::nullopt, std::nullopt}),
       R"({"type":"updateStatus","value":{"status":"upToDate","currentVersion":"1.1.5",
           "latestVersion":"v1.1.5"}})"},
      {copiedMessage("A"), R"({"type":"copied","id":"A"})"},
      {recordingReadyMessage(), R"({"type":"recordingReady"})"},
      {recordingCancelledMessage(), R"({"type":"recordingCancelled"})"},
      {shortcutKeyMessage({"KeyK", true, true, false, false, true, false}),
       R"({"type":"shortcutKey","code":"KeyK","key":"KeyK","down":true,"control":true,
           "alt":false,"shift":false,"meta":true,"repeat":false})"},
      {preferencesMessage(json{{"collectImages", true}}, json("not a list"), "1.1.5"),
       R"({"type":"preferences","value":{"collectImages":true},"platform":"macos",
           "shortcutChanges":[],"version":"1.1.5"})"},
      {floatNoteMessage({"A", "text", "T", std::nullopt, std::nullopt, "T", std::nullopt}, "glass",
                        "en", true, 0.75),
       R"({"type":"floatNote","item":{"id":"A","kind":"text","title":"T","text":"T"},
           "appearance":"glass","locale":"en","reducedMotion":true,"platform":"macos",
           "opacity":0.75})"},
  };
  for (const auto& [message, expected] : cases) {
    EXPECT_EQ(message, json::parse(expected)) << message.dump();
  }
}

}  // namespace
}  // namespace brindlet
