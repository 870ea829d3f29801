/*
 * Builds the controls menu from fixed flags and compares its titles, check marks and actions with
 * the expected ones. The menu takes its texts through the function labelFor makes from a MenuCopy
 * table and a locale, and titles reduces a menu to plain strings so that a whole layout is
 * compared at once.
 */
#include <gtest/gtest.h>

#include "ControlsMenu.h"
#include "Localization.h"
#include "MenuCopy.h"

namespace brindlet {
namespace {

// Items without a title stay in the list as empty strings, so a comparison also pins where the
// groups divide.
std::vector<std::string> titles(const std::vector<MenuItem>& items) {
  std::vector<std::string> found;
  for (const auto& item : items) {
    found.push_back(item.title);
  }
  return found;
}

MenuLabel labelFor(const MenuCopy& copy, const std::string& locale) {
  // The table is captured by reference and the locale by value, so the table must outlive the
  // returned function.
  return [&copy, locale](std::string_view english, std::string_view chinese) {
    return label(copy, locale, std::string(english), std::string(chinese));
  };
}

TEST(ControlsMenuTest, ItemsChecksAndTheDockVariant) {
  const MenuCopy none;
  const auto full = controlsMenu(false, true, true, false, labelFor(none, "en"));
  EXPECT_EQ(titles(full),
            (std::vector<std::string>{"Settings…", "", "Automatically collect clipboard images",
                                      "Pin notes", "", "Quit Brindlet"}));
  EXPECT_TRUE(full[2].checked);
  EXPECT_FALSE(full[3].checked);
  EXPECT_EQ(full.back().action, MenuAction::quit);

  const auto dock = controlsMenu(true, false, false, true, labelFor(none, "en"));
  EXPECT_EQ(dock.front().title, "Show notes");
  EXPECT_EQ(dock.back().action, MenuAction::togglePinned);
  EXPECT_TRUE(dock.back().checked);
  // The leading "Show notes" entry moves the clipboard item from index 2 to index 3.
  EXPECT_FALSE(dock[3].checked);
}

TEST(ControlsMenuTest, LocaleRule) {
  const MenuCopy none;
  // Without table entries: Japanese falls back to English, traditional Chinese to Chinese.
  EXPECT_EQ(titles(controlsMenu(true, true, true, true, labelFor(none, "ja")))[0], "Show notes");
  EXPECT_EQ(titles(controlsMenu(true, true, true, true, labelFor(none, "zh-Hant"))),
            (std::vector<std::string>{"展开便签", "设置…", "", "自动收取剪贴板图片", "固定便签", "",
                                      "退出Orvenna"}));
  // A table entry wins, and the ellipsis follows the looked-up text.
  const MenuCopy copy(MenuCopy::Entries{{"ja", {{"Settings", "設定"}}}});
  EXPECT_EQ(controlsMenu(false, false, true, true, labelFor(copy, "ja"))[0].title, "設定…");
}

}  // namespace
}  // namespace brindlet
