// The one receiver of page messages: who sent it, whether it is accepted, and what it does.

#include "AppDelegate.h"
#include "AppPreferences.h"
#include "Application.h"
#include "BridgeMessages.h"
#include "MessageAcceptance.h"
#include "SessionStore.h"
#include "UserDefaults.h"

namespace brindlet {

// Matches by address, so it finds only a float whose session still exists; empty sessions are
// skipped.
std::optional<std::string> AppDelegate::floatID(const WebView& view) const {
  for (const auto& [id, session] : floats.floats) {
    if (session && floatView(*session) == &view) {
      return id;
    }
  }
  return std::nullopt;
}

// The role comes from which owner holds this very view, not from anything the page says. An owner
// without a view holds null, which equals no sender. Floats come last because they need a search.
std::optional<SenderRole> AppDelegate::senderRole(const WebView& view) const {
  if (&view == fan.web.get()) {
    return SenderRole::fan;
  }
  if (&view == settings.settingsWeb.get()) {
    return SenderRole::settings;
  }
  if (&view == tray.trayWeb.get()) {
    return SenderRole::popup;
  }
  if (floatID(view)) {
    return SenderRole::floatNote;
  }
  return std::nullopt;
}

void AppDelegate::terminate() {
  application_.terminate();
}

// Anything not accepted is dropped without a reply. An operation that throws ends its
// message's action where it stands and is reported once.
void AppDelegate::receiveMessage(WebView& sender, const nlohmann::json& body, bool mainFrame) {
  if (!mainFrame) {
    return;
  }
  const auto role = senderRole(sender);
  if (!role) {
    return;
  }
  // Whether a message is accepted depends on the sender's role, on whether a shortcut is being
  // recorded and on the known locales, so the context is built afresh for each message.
  const AcceptContext context{shortcuts.recordingShortcut, texts.locales};
  const auto message = acceptMessage(body, *role, context);
  if (!message) {
    return;
  }
  try {
    perform(*message, sender, *role);
  } catch (const std::exception& thrown) {
    error(thrown);
  }
}

void AppDelegate::handleReady(WebView& sender, SenderRole role) {
  // The view is entered as ready, with no notes sent, before anything goes out to it. A reloaded
  // page thus starts from an empty set and gets its notes in full.
  bridge.readyViews.insert(sender.identity());
  bridge.sentItems[sender.identity()] = {};
  // A float needs only its own note. It returns here without the state push, the preferences or
  // the last error.
  if (role == SenderRole::floatNote) {
    if (const auto id = floatID(sender)) {
      sendFloatNote(*id);
    }
    return;
  }
  state(false);
  sendPreferences(&sender);
  if (role == SenderRole::popup) {
    // The popup learns at once whether the pointer is already over it.
    updateTrayPointer(Screens::mouseLocation());
  }
  // An error raised before this page was ready is repeated to it alone.
  if (bridge.lastError) {
    send(errorMessage(*bridge.lastError), &sender);
  }
  if (testing.testing && role == SenderRole::fan) {
    // Every fan "ready" schedules the launcher again (a reloaded fan included).
    selfCheckLaunches_.push_back(MainQueue::asyncAfter(0.8, [this] { launchSelfCheck(); }));
  }
}

// Carries out one accepted message. Flags in fan change first, then the panel is sized, then
// state() pushes the result, so the page and the panel see the new values. A throw leaves the
// steps already taken in place, which is why lookups that may fail mostly come first. A type
// without a case does nothing.
void AppDelegate::perform(const AcceptedMessage& message, WebView& sender, SenderRole role) {
  using T = MessageType;
  SessionStore& store = *notes.store;
  switch (message.type) {
    case T::ready:
      handleReady(sender, role);
      return;
    case T::collapse:
    case T::unpin:
      collapse();
      return;
    case T::closePreview:
      fan.previewing = false;
      sizePanel();
      state(false);
      scheduleDismiss();
      return;
    case T::beginCompose:
      fan.composing = true;
      // Composing and previewing exclude each other: each one's start clears the other's flag
      // before the reveal.
      fan.previewing = false;
      reveal(true, false);
      return;
    case T::endCompose:
      fan.composing = false;
      sizePanel();
      state(false);
      scheduleDismiss();
      return;
    case T::createText:
      fan.composing = false;
      // The display is read right after, so a hidden fan must pick its screen first.
      chooseScreenIfHidden();
      store.addText(message.text, displayID(activeScreen()));
      arrived();
      return;
    case T::updateText:
      // Comes before the ids are forgotten: if the update throws, the views keep their record of
      // the unchanged note.
      store.updateText(message.id, message.text);
      // Every view gets the new text at the next push.
      for (auto& [view, sent] : bridge.sentItems) {
        sent.erase(message.id);
      }
      state(false);
      return;
    case T::copyText:
      copyText(message.text);
      return;
    case T::collectText:
      fan.previewing = false;
      pinSelection(message.text);
      return;
    case T::dragText:
      beginTextDrag(message.text);
      return;
    case T::preview: {
      // Looked up before the flags change, so a throw for an unknown id leaves the fan as it was.
      const auto item = store.item(message.id);
      fan.previewing = true;
      fan.composing = false;
      reveal(true, false);
      loadFullPreview(item, fan.web.get());
      return;
    }
    case T::ocr: {
      const auto item = store.item(message.id);
      // Other kinds are passed over without a reply.
      if (item.kind() == "image") {
        recognizeText(item, &sender);
      }
      return;
    }
    case T::floatNote:
      fan.previewing = false;
      sizePanel();
      openFloat(message.id);
      state(false);
      scheduleDismiss();
      return;
    case T::closeFloat:
      closeFloat(message.id);
      return;
    case T::moveFloat:
      moveFloat(message.id);
      return;
    case T::resizeFloat:
      resizeFloat(message.id, message.delta);
      return;
    case T::setFloatOpacity:
      setFloatOpacity(message.id, message.opacity);
      return;
    case T::checkUpdates:
      if (testing.testing) {
        // The self-checks must not reach the network.
        send(updateStatusMessage({"upToDate", currentVersion(), "v" + currentVersion(), {}, {}}),
             &sender);
      } else {
        checkUpdates(&sender);
      }
      return;
    case T::openUrl:
      if (!testing.testing) {
        openExternalURL(message.url);
      }
      return;
    case T::pin:
      pinNotes();
      return;
    case T::openPreferences:
      // The tray popup closes before the settings window opens.
      closeTray();
      openSettings("preferences");
      return;
    case T::quit:
      terminate();
      return;
    case T::setAppearance:
      texts.appearance = message.value;
      // Testing mode leaves the user's own settings alone.
      if (!testing.testing) {
        UserDefaults().set("websiteAppearance", message.value);
      }
      state(false);
      return;
    case T::setLocale:
      // Set before the menu is rebuilt, because the menu takes its texts from the current
      // language. In testing the language changes for this run only, and the menu is left alone.
      texts.locale = message.value;
      if (!testing.testing) {
        UserDefaults().set("locale", message.value);
        setupMenu();
      }
      state(false);
      return;
    case T::clearNotes:
      store.clear();
      // Thumbnails and floats belong to notes that are now gone, so both go before the state is
      // pushed.
      notes.previews.clear();
      closeAllFloats();
      state(false);
      return;
    case T::surfaces:
      updateMaterials(message.surfaces);
      return;
    case T::moveWindow:
      moveSettingsWindow();
      return;
    case T::close:
      // Popup and settings pages post the same message; the sender's role decides which window
      // closes.
      if (role == SenderRole::popup) {
        closeTray();
      } else {
        closeSettings();
      }
      return;
    case T::savePreferences:
      // Any JSON value may arrive here; one that is not a settings record is reported.
      savePreferences(AppPreferences::fromJson(message.preferences), message.editingShortcut);
      return;
    case T::beginShortcutRecording:
      beginShortcutRecording(&sender);
      return;
    case T::endShortcutRecording:
      finishShortcutRecording(false);
      return;
    case T::minimizePreferences:
      minimizePreferences();
      return;
    case T::resizePreferences:
      resizeSettings(message.height);
      return;
    case T::copy: {
      const auto item = store.item(message.id);
      copy(item);
      // Sent only after copy() returns, so a copy that throws is not confirmed to the page.
      send(copiedMessage(item.id), &sender);
      return;
    }
    case T::remove: {
      // A copy of the note, not a reference: its id and file are still needed after the store has
      // dropped it.
      const auto item = store.item(message.id);
      fan.previewing = false;
      sizePanel();
      // The float goes while its note still exists; the thumbnail follows once the store has
      // removed the note.
      closeFloat(item.id);
      store.remove(item.id);
      notes.previews.erase(item.fileURL);
      state(false);
      return;
    }
    case T::drag:
      beginDrag(store.item(message.id));
      return;
  }
}

}  // namespace brindlet
