/*
 * Takes the open fan through reading, collecting, toggling and editing, sending keys as DOM events
 * and comparing the page with the shell state, the store, the pasteboard and the exported file.
 * The steps build on one another: the preview needs an expanded, unpinned fan with a focused card,
 * closing it gives that fan back for the text selection, and the shortcut pair leaves the fan open
 * for the scratch note. Slow effects are polled for and then read once more for the check.
 */
#include "SmokePreview.h"

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "FileContents.h"
#include "FloatSession.h"
#include "NotePanel.h"
#include "Pasteboard.h"
#include "PreferencesStore.h"
#include "Reactions.h"
#include "SessionStore.h"
#include "ShellDoor.h"
#include "SmokeRun.h"
#include "Snapshots.h"
#include "SystemError.h"

namespace brindlet {
namespace {

using Json = nlohmann::json;

// Sent to the focused card and bubbling, so handlers on its ancestors receive it too.
const char* const kSpaceScript =
    "document.querySelector('[data-focus=true]').dispatchEvent(new "
    "KeyboardEvent('keydown',{key:' ',code:'Space',bubbles:true}))";
// The existence test comes first, so textContent is not read from a missing element.
const char* const kPreviewScript =
    "!!document.querySelector('[data-native-region=__preview]') && "
    "document.querySelector('[data-native-region=__preview]').textContent.includes('Selected "
    "payload')";
const char* const kEscapeScript =
    "dispatchEvent(new KeyboardEvent('keydown',{key:'Escape',bubbles:true}))";
// Drops whatever was selected before, then selects the whole text of the focused card.
const char* const kSelectScript =
    "const r=document.createRange();r.selectNodeContents(document.querySelector('[data-focus=true] "
    "[data-note-text]'));const "
    "selection=getSelection();selection.removeAllRanges();selection.addRange(r)";
const char* const kSelectedTextScript = "getSelection().toString().trim()";
const char* const kChipScript = "!!document.querySelector('.native-selection')";
// The first line is also the prefix expected of the exported file's name.
const char* const kScratchText = "Quick scratch thought\nLine 2";
// editedArmScript repeats this text as a literal; change both together.
const char* const kEditedText = "Edited scratch thought";

// The fan's height without the reading surface.
constexpr double kFanHeight = 360;

bool isTrue(const Json& value) {
  return value.is_boolean() && value.get<bool>();
}

std::string word(bool value) {
  return value ? "true" : "false";
}

// Characters as code points: UTF-8 bytes that do not continue a sequence.
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (const char byte : text) {
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 and they are
    // skipped. The two bytes C3 A9 of "é" count as one character.
    count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

PreferencesStore& preferencesStore(ShellDoor& app) {
  return app.stores().preferences();
}

// Turns the callback interface into an awaitable. The board is held by reference and must outlive
// the wait.
Task<std::optional<std::string>> readText(Pasteboard& board) {
  CallbackAwaitable<std::optional<std::string>> reading(
      [&board](std::function<void(std::optional<std::string>)> done) {
        board.readText(std::move(done));
      });
  co_return co_await reading;
}

// The shortcut's key fills both code and key, and word() supplies the JavaScript literals: KeyC
// with control gives code:'KeyC', key:'KeyC', ctrlKey:true and the other modifiers false. The key
// goes in unescaped, so it must not contain a quote or a backslash.
std::string shortcutScript(const Shortcut& shortcut) {
  return "dispatchEvent(new KeyboardEvent('keydown',{code:'" + shortcut.key + "',key:'" +
         shortcut.key + "',ctrlKey:" + word(shortcut.control) + ",altKey:" + word(shortcut.alt) +
         ",shiftKey:" + word(shortcut.shift) + ",metaKey:" + word(shortcut.meta) +
         ",bubbles:true}))";
}

// The id is placed unescaped inside a quoted attribute selector, so it must not contain quotes.
std::string armScript(const std::string& id) {
  return "!!document.querySelector('[data-arm=\"" + id + "\"]')";
}

// With no such card the optional chaining yields undefined, and ===true turns that into a plain
// false.
std::string editedArmScript(const std::string& id) {
  return "document.querySelector('[data-arm=\"" + id +
         "\"]')?.textContent?.includes('Edited scratch thought')===true";
}

// The page answers the key through the bridge; the shell grows the panel and the window manager
// resizes it.
Task<bool> previewOpen(SmokeRun& run) {
  // The native conditions are tested first, so the page is not queried until the panel has grown.
  if (!run.app().state().previewing() || run.panel().frame().height <= kFanHeight) {
    co_return false;
  }
  co_return co_await scriptIsTrue(run.web(), kPreviewScript);
}

Task<> preview(SmokeRun& run) {
  const ShellState& state = run.app().state();
  WebView& web = run.web();
  co_await evaluateScript(web, kSpaceScript);
  const auto opened = [&run] { return previewOpen(run); };
  co_await awaitPageReaction(0.35, opened);
  const Json shown = co_await evaluateScript(web, kPreviewScript);
  run.check(state.previewing() && !state.pinned() && run.panel().frame().height > kFanHeight &&
                isTrue(shown),
            "Space opens the full note in a larger native reading surface without pinning");
  co_await snapshot(web, run.folder() / "macos-note-preview.png");

  co_await evaluateScript(web, kEscapeScript);
  // Compares for equality with the base height: a panel that has begun to shrink but is not yet
  // back at 360 does not count as closed.
  const auto closed = [&state, &run] {
    return !state.previewing() && run.panel().frame().height == kFanHeight;
  };
  co_await awaitReaction(0.25, closed);
  run.check(!state.previewing() && state.expanded() && !state.pinned() &&
                run.panel().frame().height == kFanHeight,
            "Escape closes only the reading surface and restores the unpinned fan");
}

// The three outcomes are kept apart so that the failure message can report more than a single
// verdict.
struct Collected {
  bool newItem = false;
  bool textMatches = false;
  bool clipboardMatches = false;
};

// Looks at the last note in the store and at the pasteboard. The note is new when its id differs
// from the earlier last id, or when there was no earlier note; with an empty store both note
// fields stay false. The items are read before the wait on the pasteboard, so the list is not
// touched after the coroutine resumes.
Task<Collected> collected(SmokeRun& run, const std::optional<std::string>& lastIdBefore,
                          const std::string& selected) {
  Collected state;
  const auto& items = run.store().items();
  if (!items.empty()) {
    state.newItem = !lastIdBefore || items.back().id != *lastIdBefore;
    state.textMatches = items.back().text && *items.back().text == selected;
  }
  const auto board = co_await readText(run.app().pasteboard());
  state.clipboardMatches = board && *board == selected;
  co_return state;
}

// The id and text are taken by value, so the coroutine's frame holds its own copies while it is
// suspended.
Task<bool> collectedUnpinned(SmokeRun& run, ShellDoor& app, std::optional<std::string> lastIdBefore,
                             std::string selected) {
  const Collected state = co_await collected(run, lastIdBefore, selected);
  co_return state.newItem&& state.textMatches&& state.clipboardMatches && !app.state().pinned();
}

Task<> selectAndCollect(SmokeRun& run) {
  ShellDoor& app = run.app();
  WebView& web = run.web();
  co_await evaluateScript(web, kSelectScript);
  co_await sleepFor(0.1);
  const Json selection = co_await evaluateScript(web, kSelectedTextScript);
  // A result that is not a string becomes empty and so fails the next check.
  const std::string selected = selection.is_string() ? selection.get<std::string>() : "";
  run.check(!selected.empty(),
            "Selected note text remains available while the pointer is inside the fan");
  const Json chip = co_await evaluateScript(web, kChipScript);
  // Demands a real boolean false. Negating isTrue would also accept a result that is no boolean at
  // all.
  run.check(chip.is_boolean() && !chip.get<bool>(),
            "Selecting note text does not show a blocking floating chip");

  const auto& items = run.store().items();
  // The id is copied before the shortcut is sent, because the collected note changes which item is
  // last.
  const std::optional<std::string> lastIdBefore =
      items.empty() ? std::nullopt : std::optional<std::string>(items.back().id);
  // The shortcut comes from the preferences, so this step follows whatever combination is set
  // there.
  co_await evaluateScript(web, shortcutScript(preferencesStore(app).value().textShortcut));
  const auto collectedAll = [&run, &app, &lastIdBefore, &selected]() -> Task<bool> {
    return collectedUnpinned(run, app, lastIdBefore, selected);
  };
  co_await awaitPageReaction(0, collectedAll);
  const Collected state = co_await collected(run, lastIdBefore, selected);
  // Read once after the last wait, so the check and its message report the same value.
  const bool pinned = app.state().pinned();
  run.check(state.newItem && state.textMatches && state.clipboardMatches && !pinned,
            "Collecting selected note text creates a note and preserves its full payload, "
            "clipboard and unpinned state; selected characters=" +
                std::to_string(characterCount(selected)) + ", new item=" + word(state.newItem) +
                ", clipboard matches=" + word(state.clipboardMatches) + ", pinned=" + word(pinned));
}

Task<> scratchNote(SmokeRun& run) {
  ShellDoor& app = run.app();
  SessionStore& store = run.store();
  WebView& web = run.web();
  const std::size_t countBefore = store.items().size();
  // A copy of the item as it was added; its id and file path serve the rest of the function.
  const InboxItem scratch = store.addText(kScratchText, "other-display");
  app.page().state(false);
  const auto cardShown = [&web, &scratch] { return scriptIsTrue(web, armScript(scratch.id)); };
  co_await awaitPageReaction(0.15, cardShown);
  const bool shown = isTrue(co_await evaluateScript(web, armScript(scratch.id)));
  run.check(shown && scratch.fileURL.filename().string().starts_with("Quick scratch thought"),
            "Notes are shared across displays and exported with human-readable filenames; count=" +
                std::to_string(countBefore) + "->" + std::to_string(store.items().size()));

  // The store is changed before the page is given its state again, since the card awaited below
  // has to show the new text.
  store.updateText(scratch.id, kEditedText);
  app.page().forgetSentItem(scratch.id);
  app.page().state(false);
  const auto editShown = [&web, &scratch] {
    return scriptIsTrue(web, editedArmScript(scratch.id));
  };
  co_await awaitPageReaction(0.15, editShown);
  bool edited = isTrue(co_await evaluateScript(web, editedArmScript(scratch.id)));
  // The file is read only once the card shows the edit. The comparison is exact, so an added line
  // break in the file would fail it.
  if (edited) {
    const auto contents = readFileContents(scratch.fileURL);
    if (!contents) {
      failScenario("The scratch note's file cannot be read: " + scratch.fileURL.string());
    }
    edited = *contents == kEditedText;
  }
  run.check(edited, "Editing a text note updates both the rendered card and exported file");

  app.floatsControl().openFloat(scratch.id);
  // The session is looked up again at each poll, as it may not exist yet, and its panel is tested
  // before being asked for visibility.
  const auto floating = [&app, &scratch] {
    const FloatSession* session = app.views().floatSession(scratch.id);
    return session != nullptr && session->panel && session->panel->isVisible();
  };
  co_await awaitReaction(0.3, floating);
  const FloatSession* session = app.views().floatSession(scratch.id);
  run.check(session != nullptr && session->panel && session->panel->isVisible(),
            "A note can tear off into an independent floating sticky window");
  app.floatsControl().closeFloat(scratch.id);
  // No wait here: the session must be gone by the time closeFloat returns. The session pointer
  // above is not used after the close.
  run.check(app.views().floatSession(scratch.id) == nullptr,
            "Closing a floating window cleans it up without removing the session note");
}

}  // namespace

Task<> smokePreviewCollectEditAndFloat(SmokeRun& run) {
  ShellDoor& app = run.app();
  co_await preview(run);
  co_await selectAndCollect(run);

  // Both toggles are checked without waiting, so the state has to change within the call. The
  // first needs the fan still expanded from the collecting step; the second opens it again for the
  // scratch note.
  app.fan().toggleRailFromShortcut();
  run.check(!app.state().expanded(),
            "Pressing the open shortcut while expanded on the same screen collapses the fan");
  app.fan().toggleRailFromShortcut();
  run.check(app.state().expanded(), "Pressing the open shortcut while collapsed reveals the fan");

  co_await scratchNote(run);
}

}  // namespace brindlet
