/*
 * Builds the messages sent to a page and compares them with JSON written out by hand. Both sides
 * are compared as parsed values, so key order and spacing do not matter. The state and
 * floating-note messages come back as text and are parsed first; the others are already JSON
 * values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BridgeMessages.h"

namespace brindlet {
namespace {

using nlohmann::json;

TEST(ShellBridgeMessages, StateCarriesEveryFieldAndOmitsAbsentSizesAndContents) {
  StateFields fields;
  // The last four places are width, height, text and preview. An absent value leaves its key out,
  // but B's empty preview is a value and must appear as "". C's last byte, 0xff, is not valid
  // UTF-8 and is expected as U+FFFD, while its quote, backslash and line break must survive
  // escaping.
  fields.items = {{"A", "text", "Hello", std::nullopt, std::nullopt, "Hello\n", std::nullopt},
                  {"B", "image", "Image", 640, 480, std::nullopt, ""},
                  {"C", "image", "Bild · 12:00", 1, 1, std::nullopt, "a\"b\\c\n\u00e9\xff"},
                  {"D", "image", "D", 1, 1, std::nullopt, "data:image/png;base64,AA=="}};
  fields.locale = "ja";
  fields.focus = true;
  fields.appearance = "paper";
  fields.count = 4;
  fields.version = "1.1.5";
  // expanded, reducedMotion, pinned and arming were not set above, so this also fixes their
  // defaults as false.
  const json expected = json::parse(R"({
    "type": "state", "locale": "ja", "expanded": false, "reducedMotion": false, "focus": true,
    "pinned": false, "arming": false, "appearance": "paper", "count": 4, "platform": "macos",
    "version": "1.1.5",
    "items": [{"id": "A", "kind": "text", "title": "Hello", "text": "Hello\n"},
              {"id": "B", "kind": "image", "title": "Image", "width": 640, "height": 480,
               "preview": ""},
              {"id": "C", "kind": "image", "title": "Bild \u00b7 12:00", "width": 1, "height": 1,
               "preview": "a\"b\\c\n\u00e9\ufffd"},
              {"id": "D", "kind": "image", "title": "D", "width": 1, "height": 1,
               "preview": "data:image/png;base64,AA=="}]
  })");
  // Previews are spliced in as they were serialised; the whole text stays ASCII.
  const std::string text = stateMessage(fields);
  EXPECT_EQ(json::parse(text), expected);
  // Parsing alone would not show this, since raw UTF-8 is valid JSON too. Where char is signed,
  // bytes from 0x80 up are negative and fail the test, as does a NUL.
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0; })) << text;

  // Seen notes travel without contents, and a text note never gets a size key.
  const json seen =
      json::parse(noteJson({"A", "text", "Hello", std::nullopt, std::nullopt, {}, {}}));
  EXPECT_EQ(seen, json::parse(R"({"id": "A", "kind": "text", "title": "Hello"})"));
}

TEST(ShellBridgeMessages, CatalogueShapes) {
  // Some rows fix more than a shape. An OCR error empties the text even when one was passed,
  // "ignored" here. Shortcut changes that are not a list become an empty list. A leaving pointer
  // sends x and y as null rather than omitting them, whereas absent update details are left out.
  // The shortcut key's name fills both code and key.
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
      {json::parse(
           floatNoteMessage({"A", "text", "T", std::nullopt, std::nullopt, "T", std::nullopt},
                            "glass", "en", true, 0.75)),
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
