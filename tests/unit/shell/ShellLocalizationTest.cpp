/*
 * Checks the table of translated texts and the two ways of reading it. MenuCopy turns JSON into a
 * table, or into an empty one when anything in it has the wrong shape. label falls back to the
 * given Chinese or English text, while localizedError tries the error's key, then its description,
 * and finally shows the description itself.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Localization.h"
#include "PreferencesError.h"
#include "StoreError.h"
#include "SystemError.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

TEST(ShellMenuCopy, AcceptsOnlyAnObjectOfObjectsOfStrings) {
  const auto good = MenuCopy::parse(R"({"ja": {"Edit": "編集"}, "ko": {}})");
  EXPECT_EQ(good.lookup("ja", "Edit"), "編集");
  // An empty language is accepted; looking in it simply finds nothing.
  EXPECT_EQ(good.lookup("ko", "Edit"), std::nullopt);

  // One wrong value discards the whole table, including the sound "ja" entry beside it, so a
  // half-read table never results. The sixth text lacks its last closing brace.
  const std::vector<std::string> bad{
      R"([{"ja": {"Edit": "編集"}}])",
      R"({"ja": {"Edit": "編集", "Cut": 3}})",
      R"({"ja": {"Edit": "編集"}, "es": {"Cut": null}})",
      R"({"ja": {"Edit": "編集"}, "es": "Editar"})",
      R"({"ja": {"Edit": {"nested": "x"}}})",
      R"({"ja": {"Edit": "編集"})",
      "",
      "\"text\"",
  };
  for (const auto& text : bad) {
    EXPECT_TRUE(MenuCopy::parse(text).empty()) << text;
  }
}

TEST(ShellMenuCopy, MissingFileGivesAnEmptyTable) {
  EXPECT_TRUE(MenuCopy::load("/nonexistent/menus.json").empty());
  const testing::TemporaryFolder scratch("brindlet-menus");
  const auto file = scratch.path() / "menus.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before load reads it.
  std::ofstream(file) << R"({"es": {"Edit": "Editar"}})";
  EXPECT_EQ(MenuCopy::load(file).lookup("es", "Edit"), "Editar");
}

TEST(ShellLocalization, LabelPrefersTableThenChineseInChineseLocalesThenEnglish) {
  const auto copy = MenuCopy::parse(R"({"ja": {"Edit": "編集"}})");
  EXPECT_EQ(label(copy, "ja", "Edit", "编辑"), "編集");
  EXPECT_EQ(label(copy, "ja", "Cut", "剪切"), "Cut");
  // An empty table is no error: callers still get a usable label.
  EXPECT_EQ(label(MenuCopy{}, "ja", "Edit", "编辑"), "Edit");
  EXPECT_EQ(label(MenuCopy{}, "zh-Hant", "Edit", "编辑"), "编辑");
  EXPECT_EQ(label(MenuCopy{}, "es", "err.ocrEmpty", "图片中未识别到文字。"), "err.ocrEmpty");
}

TEST(ShellLocalization, ErrorsByKeyThenByDescriptionWithoutChineseFallback) {
  // The first two entries are error keys and the rest are descriptions, so each expectation below
  // shows which lookup found it.
  const auto copy = MenuCopy::parse(R"({
    "es": {"err.invalidText": "Texto no válido", "err.shortcutDuplicate": "Duplicado",
           "Invalid configuration: x": "Configuración no válida", "boom": "explosión",
           "This note is no longer available.": "by description"}
  })");
  const auto invalidText = StoreError::invalidText();
  EXPECT_EQ(localizedError(copy, "es", invalidText), "Texto no válido");
  // Unlike label, a Chinese locale without an entry gets the English description.
  EXPECT_EQ(localizedError(copy, "zh-Hans", invalidText),
            "Text must be nonempty and at most 64 KB.");
  EXPECT_EQ(localizedError(copy, "es", PreferencesError(PreferencesError::Kind::duplicateShortcut)),
            "Duplicado");
  // No key of its own: found by its description.
  EXPECT_EQ(localizedError(copy, "es", StoreError::invalidConfiguration("x")),
            "Configuración no válida");
  // Key absent from the table: the description is the next lookup name.
  EXPECT_EQ(localizedError(copy, "es", StoreError::unknownItem()), "by description");
  EXPECT_EQ(localizedError(copy, "es", SystemError("Brindlet.OCR", 1, "boom")), "explosión");
  EXPECT_EQ(localizedError(copy, "ja", SystemError("Brindlet.OCR", 1, "boom")), "boom");
  // A plain standard exception carries no key, so its what() text serves as the name.
  EXPECT_EQ(localizedError(copy, "es", std::runtime_error("boom")), "explosión");
}

}  // namespace
}  // namespace brindlet
