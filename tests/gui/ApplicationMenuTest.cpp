// The main menu's key equivalents in a running application: the Edit keys act once on the
// focused field of a web view, and the menu's texts follow the locale.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Application.h"
#include "ApplicationMenu.h"
#include "DispatchTestDelegate.h"
#include "EventMonitor.h"
#include "MenuChoices.h"
#include "NotePanel.h"
#include "NotePanelInternals.h"
#include "OtherKeyboardClient.h"
#include "Presentation.h"
#include "ScriptAnswer.h"
#include "SettingsWindow.h"
#include "TemporaryFolder.h"
#include "WebView.h"
#include "WebViewInternals.h"

namespace brindlet {
namespace {

using testing::evaluateAndWait;
using testing::runUntil;
using testing::spin;
using Json = nlohmann::json;

// Runs `body` once the application has started (its windows and key equivalents live), then
// quits it.
void insideRunningApplication(const std::function<void(Application&)>& body) {
  Application application;
  application.setOnFinishLaunching([&] {
    body(application);
    application.terminate();
  });
  char name[] = "gui_tests";
  char* argv[] = {name, nullptr};
  application.run(1, argv, /*unique=*/false);
}

std::string englishLabel(std::string_view english, std::string_view) {
  return std::string(english);
}

// The controls of the application menu in English, as MenuActions gives them; nothing is
// performed here (the application's actions are).
struct EnglishControls : MenuChoices {
  std::vector<MenuItem> applicationMenu() const override {
    return controlsMenu(false, true, true, false, englishLabel);
  }
  std::vector<MenuItem> statusItemMenu() const override {
    return controlsMenu(true, true, true, false, englishLabel);
  }
  void perform(MenuAction) override {}
};

// A text field whose page counts the clipboard events and the key-downs it sees (modifier keys
// aside).
constexpr const char* kFieldPage = R"(<!doctype html><html><body>
<textarea id="field"></textarea>
<script>
  window.seen = { copy: 0, cut: 0, paste: 0, keydown: 0 };
  for (const type of ['copy', 'cut', 'paste']) {
    document.addEventListener(type, () => { window.seen[type] += 1; });
  }
  document.addEventListener('keydown', (event) => {
    if (!['Control', 'Shift', 'Alt', 'Meta'].includes(event.key)) window.seen.keydown += 1;
  });
</script></body></html>)";

class FieldPage {
 public:
  explicit FieldPage(const std::filesystem::path& folder) : panel_(Rect{200, 200, 400, 300}) {
    const auto file = folder / "field.html";
    std::ofstream(file) << kFieldPage;
    view_.setNavigationPredicate([](const std::string&) { return true; });
    view_.loadFileURI(testing::fileURI(file));
    panel_.setKeyboardAccess(true);
    panel_.setContent(&view_);
  }

  ::testing::AssertionResult focus() {
    panel_.makeKeyAndOrderFront();
    if (!runUntil([&] { return evaluate("document.readyState === 'complete'") == true; }, 20)) {
      return ::testing::AssertionFailure() << "the page never loaded";
    }
    GtkWindow* window = GTK_WINDOW(panelWindow(panel_));
    if (!runUntil([&] { return gtk_window_is_active(window) == TRUE; }, 10)) {
      return ::testing::AssertionFailure() << "the panel never took the focus";
    }
    gtk_widget_grab_focus(webViewWidget(view_));
    // The web process learns of the focus on its own time; a key sent before then is lost.
    if (!runUntil(
            [&] {
              return evaluate(
                         "document.getElementById('field').focus(),"
                         " document.hasFocus() && document.activeElement.id === 'field'") == true;
            },
            10)) {
      return ::testing::AssertionFailure() << "the page's field never took the focus";
    }
    return ::testing::AssertionSuccess();
  }

  Json evaluate(const std::string& script) {
    return evaluateAndWait(view_, script).value.value_or(Json());
  }

 private:
  NotePanel panel_;
  WebView view_;
};

void setClipboard(const std::string& text) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), -1);
}

std::optional<std::string> clipboardText() {
  struct Reply {
    bool done = false;
    std::optional<std::string> text;
  };
  auto reply = std::make_shared<Reply>();
  auto* held = new std::shared_ptr<Reply>(reply);
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        auto* reply = static_cast<std::shared_ptr<Reply>*>(data);
        if (text != nullptr) {
          (*reply)->text = text;
        }
        (*reply)->done = true;
        delete reply;
      },
      held);
  runUntil([&] { return reply->done; }, 5);
  return reply->text;
}

TEST(ApplicationMenuTest, EditKeysActOnceOnTheFocusedFieldAndControlQIsBound) {
  testing::TemporaryFolder scratch("brindlet-edit-keys");
  testing::OtherKeyboardClient keyboard;
  ASSERT_TRUE(keyboard.display());
  insideRunningApplication([&](Application& application) {
    EnglishControls controls;
    ShellState state;
    Presentation presentation{ShellState::PresentationWriter(state)};
    ApplicationMenu menu(controls, presentation);
    menu.registerActions(application);
    menu.rebuild();
    // GTK names Control "Primary".
    EXPECT_EQ(MainMenu::acceleratorsFor("quit"), std::vector<std::string>{"<Primary>q"});
    EXPECT_EQ(MainMenu::acceleratorsFor("select-all"), std::vector<std::string>{"<Primary>a"});

    FieldPage page(scratch.path());
    ASSERT_TRUE(page.focus());

    struct Case {
      const char* name;
      std::string clipboard;  // before the keys
      std::string value;      // the field before the keys, wholly selected
      std::vector<unsigned> keys;
      std::string expectedValue;
      std::string expectedSelection;
      std::optional<std::string> expectedClipboard;
    };
    // Each key acts once: a second paste would double the text, a second undo would empty
    // the field, a second copy or cut would show in the page's event counts.
    const std::vector<Case> cases = {
        {"paste", "abc", "", {XK_v}, "abc", "", std::nullopt},
        {"undo after two pastes", "abc", "", {XK_v, XK_v, XK_z}, "abc", "", std::nullopt},
        {"copy", "old", "hello", {XK_c}, "hello", "hello", "hello"},
        {"cut", "old", "hello", {XK_x}, "", "", "hello"},
        {"select all", "old", "hello", {XK_Right, XK_a}, "hello", "hello", std::nullopt},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      setClipboard(c.clipboard);
      ASSERT_EQ(clipboardText(), c.clipboard);
      page.evaluate(
          "(() => { const f = document.getElementById('field'); f.value = " + Json(c.value).dump() +
          "; f.focus(); f.select();"
          " window.seen = { copy: 0, cut: 0, paste: 0, keydown: 0 }; return true; })()");
      Json expectedEvents = {{"copy", 0}, {"cut", 0}, {"paste", 0}, {"keydown", 0}};
      for (unsigned key : c.keys) {
        // Arrow keys are plain keys the page sees; the rest go with Control.
        const bool plain = key == XK_Right;
        const char* event = plain         ? "keydown"
                            : key == XK_v ? "paste"
                            : key == XK_c ? "copy"
                            : key == XK_x ? "cut"
                                          : nullptr;
        if (event != nullptr) {
          expectedEvents[event] = expectedEvents[event].get<int>() + 1;
        }
        keyboard.type(key, ModifierFlags{.control = !plain});
        // Each key's work is done before the next key; a second action would follow at once.
        runUntil([&] { return page.evaluate("window.seen") == expectedEvents; }, 3);
        spin(0.3);  // a fixed wait: a second action must not follow
      }
      runUntil(
          [&] {
            return page.evaluate("document.getElementById('field').value") == c.expectedValue;
          },
          3);
      EXPECT_EQ(page.evaluate("document.getElementById('field').value"), c.expectedValue);
      EXPECT_EQ(page.evaluate("(() => { const f = document.getElementById('field');"
                              " return f.value.substring(f.selectionStart, f.selectionEnd); })()"),
                c.expectedSelection);
      // The page never sees the Control keys: they are the menu's, not the web view's.
      EXPECT_EQ(page.evaluate("window.seen"), expectedEvents);
      if (c.expectedClipboard) {
        EXPECT_EQ(clipboardText(), c.expectedClipboard);
      }
    }
  });
}

TEST(ApplicationMenuTest, ControlCInTheSettingsWindowCopiesItsPageSelection) {
  testing::OtherKeyboardClient keyboard;
  ASSERT_TRUE(keyboard.display());
  insideRunningApplication([&](Application& application) {
    testing::DelegateHarness harness;
    harness.delegate().applicationMenu().registerActions(application);
    SettingsWindow& settings = harness.delegate().settings();
    settings.openSettings("preferences");
    ASSERT_TRUE(runUntil([&] { return settings.view() && harness.isReady(*settings.view()); }, 20));
    ASSERT_TRUE(runUntil([&] { return settings.isKey(); }, 10));
    const Json selected = harness.evaluate(
        *settings.view(),
        "(() => { const range = document.createRange();"
        " range.selectNodeContents(document.querySelector('.native-row span'));"
        " getSelection().removeAllRanges(); getSelection().addRange(range);"
        " window.keysSeen = 0;"
        " addEventListener('keydown', (event) => { if (event.key === 'c') window.keysSeen += 1; });"
        " return getSelection().toString(); })()");
    ASSERT_TRUE(selected.is_string() && !selected.get<std::string>().empty()) << selected;
    setClipboard("old");
    ASSERT_EQ(clipboardText(), "old");
    keyboard.type(XK_c, ModifierFlags{.control = true});
    EXPECT_TRUE(runUntil([&] { return clipboardText() == selected.get<std::string>(); }, 5));
    // The menu's key equivalent did it, not the page's own key handling.
    EXPECT_EQ(harness.evaluate(*settings.view(), "window.keysSeen"), 0);
  });
}

// Shortcut recording takes every key of the focused window before GTK does: Control+Q is then
// a shortcut being recorded, not Quit.
TEST(ApplicationMenuTest, KeysTakenByTheLocalMonitorNeverReachTheMenu) {
  testing::TemporaryFolder scratch("brindlet-edit-keys");
  testing::OtherKeyboardClient keyboard;
  ASSERT_TRUE(keyboard.display());
  insideRunningApplication([&](Application& application) {
    int quits = 0;
    application.addAction("quit", [&] { ++quits; });
    EnglishControls controls;
    ShellState state;
    Presentation presentation{ShellState::PresentationWriter(state)};
    ApplicationMenu menu(controls, presentation);
    menu.rebuild();
    FieldPage page(scratch.path());
    ASSERT_TRUE(page.focus());

    int recorded = 0;
    {
      LocalEventMonitor recording(eventMaskOf(EventKind::keyDown), [&](const LocalEvent& event) {
        recorded += event.kind == EventKind::keyDown ? 1 : 0;
        return true;
      });
      keyboard.type(XK_q, ModifierFlags{.control = true});
      EXPECT_TRUE(runUntil([&] { return recorded == 1; }, 3));
      spin(0.3);  // a fixed wait: the recorded shortcut must not quit
      EXPECT_EQ(quits, 0);
    }
    keyboard.type(XK_q, ModifierFlags{.control = true});
    EXPECT_TRUE(runUntil([&] { return quits == 1; }, 3));
  });
}

TEST(ApplicationMenuTest, TheMenusFollowTheLocaleAndQuitComesLastOnControlQ) {
  testing::DelegateHarness harness;
  auto& delegate = harness.delegate();
  struct Case {
    const char* locale;
    std::string edit;
    std::vector<std::string> editItems;
    std::string quit;
  };
  // The interface's table has Japanese entries; French and Hong Kong Chinese have none, so
  // they fall back to the English and the Chinese texts.
  const std::vector<Case> cases = {
      {"ja",
       "編集",
       {"取り消す", "カット", "コピー", "ペースト", "すべてを選択"},
       "Brindlet を終了"},
      {"fr", "Edit", {"Undo", "Cut", "Copy", "Paste", "Select All"}, "Quit Brindlet"},
      {"zh-HK", "编辑", {"撤销", "剪切", "复制", "粘贴", "全选"}, "退出Orvenna"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    delegate.presentation().setLocale(c.locale);
    delegate.tray().setupMenu();
    const auto menus = delegate.applicationMenu().menu().entries();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].title, "Kestrap");
    const MainMenuEntry& quit = menus[0].submenu.back();
    EXPECT_EQ(quit, (MainMenuEntry{c.quit, "quit", "q", {}}));
    EXPECT_TRUE(menus[0].submenu[menus[0].submenu.size() - 2].isSeparator());

    EXPECT_EQ(menus[1].title, c.edit);
    std::vector<std::string> titles;
    std::string keys;
    std::vector<std::string> actions;
    for (const auto& item : menus[1].submenu) {
      titles.push_back(item.title);
      keys += item.keyEquivalent;
      actions.push_back(item.action);
    }
    EXPECT_EQ(titles, c.editItems);
    EXPECT_EQ(keys, "zxcva");
    EXPECT_EQ(actions, (std::vector<std::string>{"undo", "cut", "copy", "paste", "select-all"}));
  }
}

}  // namespace
}  // namespace brindlet
