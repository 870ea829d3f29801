// The stand-in settings page and status popup in the real settings window and popup of an
// in-process delegate: every control reaches the native side, the conflict hints grow the
// window, recording commits on the key release, and the popup's rows answer the pointer.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "DispatchTestDelegate.h"
#include "NotePanelInternals.h"
#include "OtherKeyboardClient.h"
#include "PagePainted.h"
#include "PreferencesStore.h"
#include "Presentation.h"
#include "SettingsWindow.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brindlet {
namespace {

using brindlet::testing::DelegateHarness;
using brindlet::testing::OtherKeyboardClient;
using brindlet::testing::runUntil;
using brindlet::testing::spin;
using Json = nlohmann::json;

// Each test gets its own keyboard client and its own in-process delegate. The tests mostly run
// script in a page and then poll the native side (shell state, stored preferences, window frame)
// with runUntil, because a click travels to the delegate as a message and its effect shows up
// later. Some go the other way: they send a message over the bridge and read the page's DOM. An
// immediate check after a wait is deliberate: it says that the second effect must already hold
// once the first is seen.
class NativeUiSettingsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, so the harness may
  // not exist by then.
  void SetUp() override {
    ASSERT_TRUE(keyboard.display());
    harness = std::make_unique<DelegateHarness>();
    ASSERT_TRUE(harness->startFan());
  }
  // Destroys the delegate while the keyboard client still lives. Resetting an empty pointer does
  // nothing, so this also holds after a SetUp that stopped at the display check.
  void TearDown() override { harness.reset(); }

  // Asks the delegate's store anew on every call and returns a snapshot. A poll must therefore
  // call this inside its lambda, while a value kept from before an action stays as it was for
  // comparison.
  AppPreferences stored() { return harness->delegate().stores().preferences().value(); }

  // The real settings window, open, in front and with its page ready.
  WebView& openSettings() {
    SettingsWindow& settings = harness->delegate().settings();
    settings.openSettings("preferences");
    // EXPECT, not ASSERT: a fatal gtest assertion returns without a value, which a function that
    // returns a reference cannot do.
    EXPECT_TRUE(settings.view());
    WebView& view = *settings.view();
    // The page being ready and the window being key are separate events that may come in either
    // order, so both are polled together.
    EXPECT_TRUE(runUntil([&] { return harness->isReady(view) && settings.isKey(); }, 20));
    // The window can be key before the page itself reports focus, hence a second wait. The
    // comparison is with a Json value, so anything but a plain true keeps waiting.
    EXPECT_TRUE(runUntil([&] { return harness->evaluate(view, "document.hasFocus()") == true; }))
        << "the page never took the focus it was given";
    // The view belongs to the settings window. After closeSettings take the reference from a new
    // call, as the language test does.
    return view;
  }

  // From now on the page's posts are recorded in window.__posted instead of reaching the
  // native side.
  void spyOnPosts(WebView& view) {
    // Replaces the page's own post function, so it lasts as long as that document does. Call it
    // after the checks that need the native side to react; from here on clicks change nothing
    // there.
    harness->evaluate(view,
                      "(() => { window.__posted = [];"
                      " Brindlet.post = (m) => { window.__posted.push(m); }; return true; })()");
  }

  // The index counts matches from 0 in document order. The selector is pasted into a single-quoted
  // script string, so it must not contain a single quote itself. The closing true gives the
  // evaluation a plain result, since click() returns undefined.
  Json click(WebView& view, const std::string& selector, int index = 0) {
    return harness->evaluate(view, "document.querySelectorAll('" + selector + "')[" +
                                       std::to_string(index) + "].click(); true");
  }

  // Declared before the harness, so it is also destroyed after it.
  OtherKeyboardClient keyboard;
  std::unique_ptr<DelegateHarness> harness;
};

// The keys come from the separate keyboard client and not from events made in the page, so they
// arrive only where the keyboard focus is. That is why the window and the page must both have it
// before anything is typed.
TEST_F(NativeUiSettingsTest, RecordingAShortcutByPressingKeysSavesIt) {
  SettingsWindow& settings = harness->delegate().settings();
  settings.openSettings("preferences");
  ASSERT_TRUE(settings.view());
  WebView& view = *settings.view();
  ASSERT_TRUE(runUntil([&] { return harness->isReady(view) && settings.isKey(); }, 20));
  ASSERT_TRUE(runUntil([&] { return harness->evaluate(view, "document.hasFocus()") == true; }))
      << "the page never took the focus it was given";
  EXPECT_EQ(harness->evaluate(view, "document.querySelectorAll('[role=switch]').length"), 4);

  harness->evaluate(view,
                    "document.querySelector('[data-shortcut-row=text] button').click(); true");
  // The click only asks for a recording. Keys typed before the native side has begun it would not
  // be taken as the new shortcut.
  ASSERT_TRUE(runUntil([&] { return harness->delegate().state().recordingShortcut(); }, 10));
  // The client is given an X keysym, while the preference names the key by its DOM code: XK_y with
  // the first two modifiers is expected back as KeyY with the first two flags set.
  keyboard.type(XK_y, ModifierFlags{true, true, false, false});
  ASSERT_TRUE(runUntil(
      [&] {
        return stored().textShortcut == Shortcut{"KeyY", true, true, false, false};
      },
      10));
  // Read without waiting: once the combination is stored, the recording must already be over.
  EXPECT_FALSE(harness->delegate().state().recordingShortcut());
  EXPECT_EQ(harness->evaluate(view,
                              "document.querySelectorAll('.native-shortcut[aria-pressed=true]')"
                              ".length"),
            0);
}

TEST_F(NativeUiSettingsTest, ThePopupsRowsSave) {
  ASSERT_TRUE(harness->openPopupView());
  WebView& popup = harness->popup();
  // An attribute selector with = matches the whole value, so the checkbox rows are not counted
  // here. Two plain rows and two checkbox rows make the four that the other popup tests expect.
  EXPECT_EQ(harness->evaluate(popup, "document.querySelectorAll('[role=menuitem]').length"), 2);
  EXPECT_EQ(harness->evaluate(popup, "document.querySelectorAll('[role=menuitemcheckbox]').length"),
            2);
  // The test waits for a change from this value and not for a fixed one, so it does not depend on
  // the default.
  const bool collecting = stored().collectImages;
  harness->evaluate(popup, "document.querySelectorAll('[role=menuitemcheckbox]')[0].click(); true");
  ASSERT_TRUE(runUntil([&] { return stored().collectImages != collecting; }, 10));
}

// Settings that cannot be saved (a folder where the file goes): the popup's toggle stays as it
// was and the popup says why, until the line is clicked away or the next change is asked for.
TEST_F(NativeUiSettingsTest, ThePopupSaysWhyAChangeCouldNotBeSaved) {
  ASSERT_TRUE(harness->openPopupView());
  harness->showPage(SenderRole::popup);
  WebView& popup = harness->popup();
  const auto file = harness->delegate().stores().preferences().url();
  // The file has to go first, because a directory cannot be created over a regular file. remove()
  // just returns false if nothing had been saved yet.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  const std::string toggle = "document.querySelectorAll('[role=menuitemcheckbox]')[0]";
  const Json checked = harness->evaluate(popup, toggle + ".getAttribute('aria-checked')");
  const std::string notice = "document.querySelector('.native-tray-error')";
  // Gives null when the line is missing or hidden, its text when it lies within the popup's
  // height, and 'outside' when it has no height or runs past the bottom. Comparing the result with
  // the error thus checks the words and the place at once.
  const std::string shown = "(() => { const n = " + notice +
                            "; if (!n || n.hidden) return null;"
                            " const r = n.getBoundingClientRect();"
                            " return r.height > 0 && r.bottom <= innerHeight ? n.textContent : "
                            "'outside'; })()";

  // The second round shows that a dismissed line comes back when the same change fails again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    click(popup, "[role=menuitemcheckbox]");
    ASSERT_TRUE(runUntil([&] { return harness->delegate().state().lastError().has_value(); }, 10));
    const std::string error = *harness->delegate().state().lastError();
    EXPECT_TRUE(runUntil([&] { return harness->evaluate(popup, shown) == error; }, 10))
        << harness->evaluate(popup, shown).dump();
    // aria-checked is compared with the value read before the first click, so a toggle that
    // flipped in spite of the failure is caught in either round.
    EXPECT_EQ(harness->evaluate(popup, toggle + ".getAttribute('aria-checked')"), checked);
    EXPECT_EQ(harness->evaluate(popup, "document.querySelectorAll('.native-menu button').length"),
              4);
    // Clicking the line hides it within the page, so the next look needs no wait.
    harness->evaluate(popup, notice + ".click(); true");
    EXPECT_EQ(harness->evaluate(popup, shown), Json());
    // Without this the next round's wait for lastError would be met at once by this round's error.
    harness->delegate().bridge().clearLastError();
  }
  // The path is a directory now, so it is taken away with remove_all while the delegate still
  // exists.
  std::filesystem::remove_all(file);
}

TEST_F(NativeUiSettingsTest, EveryControlReachesTheNativeSide) {
  WebView& view = openSettings();
  EXPECT_EQ(harness->evaluate(view,
                              "document.querySelectorAll('[role=switch]').length===4 && "
                              "document.querySelectorAll('[data-swatch]').length===3 && "
                              "document.querySelectorAll('select option').length===6 && "
                              "!!document.querySelector('[data-update-row]')"),
            true);
  EXPECT_NEAR(harness->delegate().settings().frame()->width, 420, 1);

  // A reference, so the lambdas below see the state as it is at each poll, not as it was here.
  const ShellState& state = harness->delegate().state();
  const bool collecting = stored().collectImages;
  // Setting a select's value from script fires no event. The change event is dispatched by hand,
  // and it bubbles so that a listener on an ancestor hears it too.
  const std::string chooseChinese =
      "const select=document.querySelector('select');select.value='zh-Hans';"
      "select.dispatchEvent(new Event('change',{bubbles:true})); true";
  struct Case {
    std::string what;
    std::string script;
    std::function<bool()> reached;
  };
  // The cases share one window and run in order. The second pin case relies on the first having
  // pinned it: its condition, not pinned, would otherwise hold before the click.
  const std::vector<Case> cases = {
      {"paper swatch", "document.querySelector('[data-swatch=paper]').click(); true",
       [&] { return state.appearance() == "paper"; }},
      {"graphite swatch", "document.querySelector('[data-swatch=graphite]').click(); true",
       [&] { return state.appearance() == "graphite"; }},
      {"glass swatch", "document.querySelector('[data-swatch=glass]').click(); true",
       [&] { return state.appearance() == "glass"; }},
      {"language", chooseChinese, [&] { return state.locale() == "zh-Hans"; }},
      {"image collection switch", "document.querySelectorAll('[role=switch]')[0].click(); true",
       [&] { return stored().collectImages != collecting; }},
      {"pin switch", "document.querySelectorAll('[role=switch]')[1].click(); true",
       [&] { return state.pinned(); }},
      {"pin switch again", "document.querySelectorAll('[role=switch]')[1].click(); true",
       [&] { return !state.pinned(); }},
  };
  for (const Case& c : cases) {
    harness->evaluate(view, c.script);
    EXPECT_TRUE(runUntil(c.reached, 10)) << c.what;
  }

  // The window controls sit in the hole near the top-left corner; the second minimizes.
  EXPECT_EQ(harness->evaluate(view,
                              "[...document.querySelectorAll('header button')].every(b => {"
                              " const r = b.getBoundingClientRect();"
                              " return r.left >= 6 && r.right <= 70 && r.top >= 6 && r.bottom <= "
                              "30; })"),
            true);
  // From here the minimize button is only recorded, so the window stays as it is. Index 1 is the
  // second button of the header.
  spyOnPosts(view);
  click(view, "header button", 1);
  EXPECT_EQ(harness->evaluate(view, "window.__posted.map(m => m.type)"),
            Json({"minimizePreferences"}));
}

// The page's words and the window's title follow the chosen language at once, both ways, and
// a window opened later speaks it from the start.
TEST_F(NativeUiSettingsTest, ThePageAndItsTitleFollowTheLanguage) {
  // Collects six texts in the order of the expected lists below, so the two must be changed
  // together. The replace strips leading modifier symbols and leaves the key's name: "⌥⌘Space"
  // would become "Space".
  const std::string words =
      "[document.querySelector('.native-settings-title').textContent,"
      " document.querySelector('.native-section-title').textContent,"
      " document.querySelector('[role=switch]').getAttribute('aria-label'),"
      " document.querySelector('[data-shortcut-row=text] .native-row-label').textContent,"
      " document.querySelector('[data-update-row] button').textContent,"
      " document.querySelector('[data-shortcut-row=open] button').textContent"
      "   .replace(/^[⌃⌥⇧⌘]+/, '')]";
  // Looks the window up on every call, so it still works after the settings were closed and opened
  // again. GTK owns the returned characters, so they are copied.
  const auto title = [&] {
    return std::string(
        gtk_window_get_title(GTK_WINDOW(panelWindow(*harness->delegate().settings().panel()))));
  };
  // The open shortcut's key, the space bar, is named in the page's language.
  const Json spanish = {"Ajustes",
                        "General",
                        "Recoger automáticamente las imágenes del portapapeles",
                        "Recoger el texto seleccionado",
                        "Buscar actualizaciones",
                        "Espacio"};
  const Json english = {"Settings",
                        "General",
                        "Automatically collect clipboard images",
                        "Collect selected text",
                        "Check for updates",
                        "Space"};
  struct Step {
    std::string locale;
    Json page;
    std::string title;
  };
  const auto choose = [&](WebView& view, const std::string& locale) {
    harness->evaluate(view,
                      "(() => { const select = document.querySelector('select');"
                      " select.value = '" +
                          locale +
                          "'; select.dispatchEvent(new Event('change', {bubbles: true}));"
                          " return true; })()");
  };
  // A pointer and not a reference, because it is set to another view after the window is reopened.
  WebView* view = &openSettings();
  // English comes after Spanish, so its round is a real change back and cannot pass on words that
  // were there from the start.
  for (const Step& step : {Step{"es", spanish, "Ajustes"}, Step{"en", english, "Settings"}}) {
    SCOPED_TRACE(step.locale);
    choose(*view, step.locale);
    EXPECT_TRUE(runUntil([&] { return harness->evaluate(*view, words) == step.page; }, 10))
        << harness->evaluate(*view, words);
    // Not polled: the title must have changed by the time the page shows the new words.
    EXPECT_EQ(title(), step.title);
  }
  const std::string openKey =
      "document.querySelector('[data-shortcut-row=open] button').textContent"
      ".replace(/^[⌃⌥⇧⌘]+/, '')";
  // Chinese has its own name for the key and Japanese keeps "Space". As the label read 空格 just
  // before, the Japanese wait cannot be met by a leftover.
  for (const auto& [locale, key] : {std::pair{"zh-Hans", "空格"}, std::pair{"ja", "Space"}}) {
    choose(*view, locale);
    EXPECT_TRUE(runUntil([&] { return harness->evaluate(*view, openKey) == key; }, 10))
        << locale << ": " << harness->evaluate(*view, openKey);
  }

  choose(*view, "es");
  // Wait until the native side holds the language before closing; the closed page may not be
  // relied on to deliver it afterwards.
  ASSERT_TRUE(runUntil([&] { return harness->delegate().state().locale() == "es"; }, 10));
  harness->delegate().settings().closeSettings();
  view = &openSettings();
  EXPECT_TRUE(runUntil([&] { return harness->evaluate(*view, words) == spanish; }, 10))
      << harness->evaluate(*view, words);
  EXPECT_EQ(title(), "Ajustes");
}

TEST_F(NativeUiSettingsTest, OccupiedShortcutsShowHintsAndTheWindowGrowsToShowThem) {
  WebView& view = openSettings();
  // The hints are checked by their Chinese wording further down, so the language is set first.
  harness->evaluate(view,
                    "const select=document.querySelector('select');select.value='zh-Hans';"
                    "select.dispatchEvent(new Event('change',{bubbles:true})); true");
  ASSERT_TRUE(runUntil([&] { return harness->delegate().state().locale() == "zh-Hans"; }, 10));
  // The page has laid out in the new language, and the window followed, before it is measured.
  ASSERT_TRUE(testing::pageDrawn(view));
  // The new language can change the height too. The baseline is taken once the height has settled,
  // or that change could pass for the growth the hints cause.
  ASSERT_TRUE(
      testing::runUntilSteady([&] { return harness->delegate().settings().frame()->height; }, 0.3));
  const double before = harness->delegate().settings().frame()->height;

  // The message is built by hand and carries the stored preferences unchanged, so the shortcut
  // changes added below are what brings up the hints. No key has to be really occupied.
  Json message = {{"type", "preferences"},
                  {"value", stored().toJson()},
                  {"platform", "macos"},
                  {"version", "1.0.0"}};
  const Json requested = {
      {"key", "F7"}, {"control", true}, {"alt", true}, {"shift", true}, {"meta", true}};
  message["shortcutChanges"] = Json::array();
  // Both rows ask for the same F7 combination but get different replacements, F8 for text and F9
  // for open. A hint shown in the wrong row would therefore name the wrong key.
  for (const char* target : {"text", "open"}) {
    Json replacement = requested;
    // One side is made a std::string so that the characters are compared and not two pointers.
    replacement["key"] = target == std::string("text") ? "F8" : "F9";
    message["shortcutChanges"].push_back(
        {{"target", target}, {"requested", requested}, {"replacement", replacement}});
  }
  harness->delegate().bridge().send(message, &view);
  ASSERT_TRUE(runUntil([&] { return harness->delegate().settings().frame()->height > before; }, 10))
      << "the window did not grow from " << before;

  // Everything is read in one evaluation, so the values describe the same moment. A hint counts as
  // explained only if it has the wording, the requested F7, the replacement of its own row and a
  // button.
  Json page = harness->evaluate(view, R"((() => {
    const hints = [...document.querySelectorAll('.native-shortcut-hint')];
    const b = [...document.querySelectorAll('.native-window button')].at(-1);
    return {
      warnings: document.querySelectorAll('.native-shortcut-warning').length,
      explained: hints.filter(h => h.textContent.includes('被占用，已修改为')
        && h.textContent.includes('F7') && h.textContent.includes(h.closest('[data-shortcut-row]')
          .dataset.shortcutRow === 'text' ? 'F8' : 'F9') && !!h.querySelector('button')).length,
      pressed: document.querySelectorAll('.native-shortcut[aria-pressed=true]').length,
      lastBottom: Math.ceil(b.getBoundingClientRect().bottom),
      innerHeight,
      scrollable: document.querySelector('.native-window > div').scrollHeight > document.querySelector('.native-window > div').clientHeight,
    };
  })())");
  EXPECT_EQ(page["warnings"], 2);
  EXPECT_EQ(page["explained"], 2);
  EXPECT_EQ(page["pressed"], 0);
  EXPECT_GT(harness->delegate().settings().frame()->height, 442);
  // The page's viewport follows the window a little later.
  EXPECT_TRUE(runUntil(
      [&] {
        // Measured afresh, since page holds the earlier layout and is only printed on failure. The
        // 1 makes room for rounding up: a bottom edge at 500.2 becomes 501 and still passes with
        // an inner height of 500.
        return harness->evaluate(view,
                                 "Math.ceil([...document.querySelectorAll('.native-window "
                                 "button')].at(-1).getBoundingClientRect().bottom) <= innerHeight "
                                 "+ 1") == true;
      },
      10))
      << page;

  // Without changes the hints go again.
  message["shortcutChanges"] = Json::array();
  harness->delegate().bridge().send(message, &view);
  const auto hints = [&] {
    return harness->evaluate(
        view,
        "document.querySelectorAll('.native-shortcut-warning, .native-shortcut-hint').length");
  };
  // The result is dropped on purpose: if the hints stay, the check after it fails and prints how
  // many are left.
  runUntil([&] { return hints() == 0; }, 10);
  EXPECT_EQ(hints(), 0);
}

// Here the key events are made in the page, which lets the press and the release be sent apart and
// the preferences be checked between them.
TEST_F(NativeUiSettingsTest, RecordingCommitsThePressedCombinationOnItsRelease) {
  WebView& view = openSettings();
  struct Case {
    std::string row;
    std::string code;
    std::function<Shortcut()> saved;
  };
  for (const Case& c : {Case{"text", "KeyY", [&] { return stored().textShortcut; }},
                        Case{"open", "KeyO", [&] { return stored().openShortcut; }}}) {
    SCOPED_TRACE(c.row);
    harness->evaluate(
        view, "document.querySelector('[data-shortcut-row=" + c.row + "] button').click(); true");
    ASSERT_TRUE(runUntil([&] { return harness->delegate().state().recordingShortcut(); }, 10));
    EXPECT_EQ(harness->evaluate(
                  view, "document.querySelectorAll('.native-shortcut[aria-pressed=true]').length"),
              1);
    // substr(3) drops "Key", so KeyY gives the key "Y". Control, alt and shift are set and meta is
    // left out, which matches the three true flags and the final false expected below.
    const std::string keys = "{code:'" + c.code + "',key:'" + c.code.substr(3) +
                             "',ctrlKey:true,altKey:true,shiftKey:true,bubbles:true}";
    // The press alone commits nothing; the release does.
    harness->evaluate(view, "dispatchEvent(new KeyboardEvent('keydown'," + keys + ")); true");
    spin(0.2);  // a fixed wait: the press alone must not commit
    EXPECT_NE(c.saved(), (Shortcut{c.code, true, true, true, false}));
    // The release repeats the same code and modifiers; only now may the preference change.
    harness->evaluate(view, "dispatchEvent(new KeyboardEvent('keyup'," + keys + ")); true");
    EXPECT_TRUE(runUntil(
        [&] {
          return c.saved() == Shortcut{c.code, true, true, true, false};
        },
        10));
    EXPECT_TRUE(runUntil([&] { return !harness->delegate().state().recordingShortcut(); }, 10));
    EXPECT_EQ(harness->evaluate(
                  view, "document.querySelectorAll('.native-shortcut[aria-pressed=true]').length"),
              0);
  }
  // Both kept: the second recording saved the first row's new combination too.
  EXPECT_EQ(stored().textShortcut, (Shortcut{"KeyY", true, true, true, false}));

  // Escape ends a recording and changes nothing.
  harness->evaluate(view,
                    "document.querySelector('[data-shortcut-row=text] button').click(); true");
  ASSERT_TRUE(runUntil([&] { return harness->delegate().state().recordingShortcut(); }, 10));
  // Escape needs no release: the press alone has to end the recording.
  harness->evaluate(view,
                    "dispatchEvent(new KeyboardEvent('keydown',{code:'Escape',key:'Escape',"
                    "bubbles:true})); true");
  EXPECT_TRUE(runUntil([&] { return !harness->delegate().state().recordingShortcut(); }, 10));
  EXPECT_EQ(stored().textShortcut, (Shortcut{"KeyY", true, true, true, false}));
}

TEST_F(NativeUiSettingsTest, ThePopupHighlightsOnlyTheRowUnderThePointer) {
  ASSERT_TRUE(harness->openPopupView());
  harness->showPage(SenderRole::popup);
  WebView& popup = harness->popup();
  const auto menuShown = [&] {
    // The computed opacity is a string and takes intermediate values during a transition, so it is
    // turned into a number and asked to be nearly 1. Measuring the rows waits for this.
    return harness->evaluate(popup,
                             "(()=>{const menu=document.querySelector('[role=menu]');"
                             "return menu.getBoundingClientRect().width>200 && "
                             "Number(getComputedStyle(menu).opacity)>.99})()");
  };
  runUntil([&] { return menuShown() == true; }, 10);
  EXPECT_EQ(menuShown(), true);
  // Takes the centre of each row in viewport coordinates, the ones the pointer messages below use:
  // a row at x 10 and 200 wide gives 110. The marked flag records whether the row has a child
  // element, whose colour is compared later.
  Json rows = harness->evaluate(
      popup,
      "[...document.querySelectorAll('.native-menu button')].map(b => {"
      " const r = b.getBoundingClientRect();"
      " return {x: r.x + r.width / 2, y: r.y + r.height / 2, role: b.getAttribute('role'),"
      " marked: !!b.firstElementChild}; })");
  // Fatal, because the loop below goes by this count and would check too few rows.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(
      harness->evaluate(popup, "document.querySelectorAll('.native-menu [role^=menuitem]').length"),
      4);

  // The position reaches the page as a message from the native side, not as a DOM mouse event, and
  // the page answers with the host-hover class. The parameters are Json so that null can be sent
  // as well as numbers.
  auto pointer = [&](const Json& x, const Json& y) {
    harness->delegate().bridge().send({{"type", "pointer"}, {"x", x}, {"y", y}}, &popup);
    spin(0.08);  // pacing: the page hears the pointer before the next look
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]["marked"], true);
    pointer(rows[i]["x"], rows[i]["y"]);
    // One script checks that exactly one row is highlighted, that it is this one, and that its
    // child has the row's colour. The expected background is the text colour at 0.14 opacity. A
    // highlight left on the previous row would make the count 2.
    EXPECT_EQ(
        harness->evaluate(
            popup, "(()=>{const rows=document.querySelectorAll('.native-menu button'),row=rows[" +
                       std::to_string(i) +
                       "],style=getComputedStyle(row);return "
                       "document.querySelectorAll('.native-menu .host-hover').length===1 && "
                       "row.classList.contains('host-hover') && "
                       "style.backgroundColor==='rgba(166, 240, 34, 0.14)' && "
                       "style.color==='rgb(166, 240, 34)' && "
                       "getComputedStyle(row.firstElementChild).color===style.color})()"),
        true);
  }
  // A null position stands for a pointer that is over no row, so the last highlight must go.
  pointer(nullptr, nullptr);
  EXPECT_EQ(
      harness->evaluate(popup, "document.querySelectorAll('.native-menu .host-hover').length"), 0);

  // What each row asks for, in order; the last one quits.
  spyOnPosts(popup);
  // The posts are recorded by now, so clicking the last row notes a quit without ending the
  // delegate, and the two toggles save nothing.
  for (int i = 0; i < 4; ++i) {
    click(popup, ".native-menu button", i);
  }
  EXPECT_EQ(harness->evaluate(popup, "window.__posted.map(m => m.type)"),
            Json({"openPreferences", "savePreferences", "pin", "quit"}));
}

}  // namespace
}  // namespace brindlet
