// The stand-in page's controls in the real WebKit: whatever symbol a control draws as text, every
// installed font can show. A symbol the fonts lack draws as an empty box.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "NavigationLock.h"
#include "NotePanel.h"
#include "PagePainted.h"
#include "ScriptAnswer.h"
#include "WebView.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::evaluateAndWait;
using testing::fileURI;
using testing::runUntil;
using testing::spin;

// Serves twice: the page's address is built from it, and isNavigationAllowed gets it as the root
// for each navigation, so the loaded page has to stay inside this directory.
const std::filesystem::path kPageRoot = std::filesystem::path(BRINDLET_RESOURCES_DIR) / "NativeUI";

// Every installed font that covers English text: the fonts a page may end up drawn with.
class InstalledFonts {
 public:
  // The object set names the properties fontconfig copies into each listed pattern. A property
  // that lacking() reads must be named here too, or the patterns will not carry it. The pattern
  // and the set are inputs of the query and are freed at once; the resulting font set belongs to
  // this object until its destructor.
  InstalledFonts() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=en"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_CHARSET, nullptr);
    fonts_ = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
  }
  ~InstalledFonts() {
    if (fonts_ != nullptr) {
      FcFontSetDestroy(fonts_);
    }
  }
  // A copy would hold the same FcFontSet pointer, and the second destructor would destroy it
  // again.
  InstalledFonts(const InstalledFonts&) = delete;
  InstalledFonts& operator=(const InstalledFonts&) = delete;

  int count() const { return fonts_ != nullptr ? fonts_->nfont : 0; }

  // The fonts that lack the character, by family and style.
  std::vector<std::string> lacking(FcChar32 character) const {
    // A font counts as lacking the character in two cases: its character set has no such code
    // point, or the set cannot be read from its pattern.
    std::vector<std::string> names;
    for (int i = 0; i < count(); ++i) {
      FcCharSet* characters = nullptr;
      if (FcPatternGetCharSet(fonts_->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch &&
          FcCharSetHasChar(characters, character)) {
        continue;
      }
      // Both stay null when the pattern has no such property, since the results of the two lookups
      // are not checked; the family then reads "?" and the style is left empty. The strings belong
      // to the pattern and must not be freed, so the name is built as a copy.
      FcChar8* family = nullptr;
      FcChar8* style = nullptr;
      FcPatternGetString(fonts_->fonts[i], FC_FAMILY, 0, &family);
      FcPatternGetString(fonts_->fonts[i], FC_STYLE, 0, &style);
      names.push_back(std::string(family ? reinterpret_cast<const char*>(family) : "?") + " " +
                      (style ? reinterpret_cast<const char*>(style) : ""));
    }
    return names;
  }

 private:
  FcFontSet* fonts_ = nullptr;
};

json textNote(const std::string& id, const std::string& text) {
  return {{"id", id}, {"kind", "text"}, {"title", text}, {"text", text}};
}

json state(const json& items) {
  return {{"type", "state"},       {"items", items}, {"locale", "en"},      {"expanded", true},
          {"reducedMotion", true}, {"focus", false}, {"pinned", true},      {"arming", false},
          {"appearance", "glass"}, {"count", 1},     {"platform", "macos"}, {"version", "1.0.0"}};
}

// Both shortcuts are Control+Alt+T here. `changes` must be a JSON array, empty when no shortcut
// was replaced.
json preferences(const json& changes) {
  const json shortcut = {
      {"key", "KeyT"}, {"control", true}, {"alt", true}, {"shift", false}, {"meta", false}};
  return {{"type", "preferences"},
          {"value",
           {{"collectImages", true},
            {"textShortcut", shortcut},
            {"openShortcut", shortcut},
            {"launchAtLogin", false},
            {"showInDock", true}}},
          {"shortcutChanges", changes},
          {"platform", "macos"},
          {"version", "1.0.0"}};
}

// The text of every control named by a label rather than by its words (the symbol buttons),
// and of the popup's check marks, as code points.
const char* const kControlSymbols = R"((() => {
  const shown = [];
  const controls = document.querySelectorAll(
    'button[aria-label], button[title], button[data-text-label], button[data-text-title], ' +
    '.native-menu-mark');
  for (const el of controls) {
    let text = el.textContent;
    for (const part of ['::before', '::after']) {
      const content = getComputedStyle(el, part).content;
      if (/^".*"$/.test(content)) text += content.slice(1, -1);
    }
    for (const c of text.replace(/\s/g, '')) shown.push({ control: el.className, code: c.codePointAt(0) });
  }
  return shown;
})())";

// One way of opening the page: the query picks what index.html shows, and the messages go in, in
// order, once the page has said it is ready.
struct Mode {
  std::string query;
  std::vector<json> messages;
  std::string script;  // run after the messages: opens what shows more controls
};

TEST(NativeUiControlGlyphsTest, EveryInstalledFontShowsTheControlsSymbols) {
  const InstalledFonts fonts;
  ASSERT_GT(fonts.count(), 0);
  const json change = {{"target", "text"},
                       {"requested", {{"key", "KeyT"}, {"control", true}}},
                       {"replacement", {{"key", "KeyU"}, {"control", true}}}};
  // The two notes in braces become a JSON array, because nlohmann builds an object only from a
  // list of pairs that each start with a string. The empty list and the single change are spelled
  // json::array so that their type does not depend on that rule.
  const std::vector<Mode> modes = {
      {"",
       {state({textNote("A", "alpha"), textNote("B", "bravo")})},
       "document.querySelector('[data-focus=true]').dispatchEvent(new KeyboardEvent('keydown',"
       "{key:' ',code:'Space',bubbles:true}))"},
      {"mode=tray", {state(json::array()), preferences(json::array())}, ""},
      {"mode=preferences", {state(json::array()), preferences(json::array({change}))}, ""},
      {"mode=float",
       {{{"type", "floatNote"},
         {"item", {{"id", "i1"}, {"kind", "image"}, {"title", "Shot"}, {"preview", ""}}},
         {"appearance", "glass"},
         {"locale", "en"},
         {"reducedMotion", true},
         {"platform", "macos"},
         {"opacity", 1}}},
       ""},
  };
  // Each mode gets its own panel and view, so nothing that one mode's messages or script opened is
  // still there when the next one is read.
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.query.empty() ? "fan" : mode.query);
    NotePanel panel{Rect{0, 300, 900, 360}};
    WebView view;
    panel.setContent(&view);
    panel.orderFrontRegardless();
    bool ready = false;
    // Installed before the load, so the page's ready post cannot come before there is a listener.
    // Once true, the flag stays true whatever the page posts afterwards.
    view.setOnMessage([&](const json& body, bool) {
      ready = ready || body == json{{"type", "ready"}};
    });
    view.setNavigationPredicate(
        [](const std::string& uri) { return isNavigationAllowed(uri, kPageRoot); });
    view.loadFileURI(fileURI(kPageRoot / "index.html", mode.query));
    ASSERT_TRUE(runUntil([&] { return ready; }, 15));
    for (const json& message : mode.messages) {
      view.callReceive(message);
    }
    ASSERT_TRUE(testing::pageDrawn(view)) << "the mode's controls";
    if (!mode.script.empty()) {
      // The mode's script is a statement, so it is wrapped in a function that returns a plain true
      // as the answer of the evaluation.
      evaluateAndWait(view, "(() => { " + mode.script + "; return true; })()");
      ASSERT_TRUE(testing::pageDrawn(view)) << "what the script changed";
    }
    const auto answer = evaluateAndWait(view, kControlSymbols);
    ASSERT_TRUE(answer.value) << answer.error;
    for (const json& symbol : *answer.value) {
      // One code point at a time, as the page's script splits the text by code points and not by
      // UTF-16 units. The check below is not fatal, so one run names each symbol that some font
      // lacks.
      const auto lacking = fonts.lacking(symbol["code"].get<FcChar32>());
      EXPECT_TRUE(lacking.empty())
          << symbol["control"] << " draws U+" << std::hex << symbol["code"].get<int>() << ", which "
          << lacking.size() << " installed fonts lack: " << ::testing::PrintToString(lacking);
    }
    panel.close();
  }
}

}  // namespace
}  // namespace brindlet
