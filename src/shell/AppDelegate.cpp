#include "AppDelegate.h"

#include "Application.h"
#include "Arguments.h"
#include "NativeTexts.h"
#include "PreferencesStore.h"
#include "ReducedMotion.h"
#include "SessionStore.h"
#include "SleepObserver.h"
#include "UpdateHandoff.h"
#include "Version.h"
#include "WindowFocus.h"

namespace brindlet {

AppDelegate::AppDelegate(Application& application, std::vector<std::string> words,
                         SelfCheckRunner* selfChecks)
    : application_(application),
      words_(std::move(words)),
      testing_(isTestingMode(words_)),
      bridge_(presentation_),
      fan_(desktop_, testing_),
      statePush_(bridge_, fan_, stores_, presentation_, previews_),
      pointer_(desktop_, fan_, bridge_, testing_),
      surfaces_(fan_, stores_, presentation_),
      drops_(desktop_, fan_, bridge_, stores_, previews_, statePush_),
      tray_(bridge_, presentation_, desktop_),
      settings_(bridge_, desktop_, presentation_, testing_),
      floats_(bridge_, fan_, stores_, presentation_, previews_, transfer_, desktop_),
      transfer_(bridge_, fan_, testing_),
      preferencesEditing_(bridge_, stores_, statePush_, testing_),
      menuActions_(preferencesEditing_, bridge_, stores_),
      services_(bridge_, presentation_, testing_),
      textCollection_(stores_, fan_, statePush_, bridge_, presentation_),
      clipboard_(desktop_, fan_, stores_, previews_, statePush_, bridge_, testing_),
      readyMessages_(bridge_, statePush_, floats_, tray_, desktop_),
      fanMessages_(fan_, statePush_),
      noteMessages_(stores_, fan_, statePush_, bridge_, previews_, floats_),
      transferMessages_(stores_, fan_, transfer_, bridge_),
      floatMessages_(fan_, floats_, statePush_),
      surfaceMessages_(surfaces_),
      interfaceMessages_(presentation_, statePush_, tray_, testing_),
      serviceMessages_(stores_, fan_, services_, textCollection_),
      settingsMessages_(settings_, tray_),
      trayMessages_(tray_, [this] { terminate(); }),
      preferenceMessages_(preferencesEditing_),
      dispatch_(bridge_, presentation_, [this] { return preferencesEditing_.recordingShortcut(); }),
      selfChecks_(*this, selfChecks) {
  wireConcerns();
}

AppDelegate::~AppDelegate() {
  // Panels do not own their web views: detach them before the views go.
  fan_.close();
  settings_.close();
  tray_.close();
}

// Each concern hears only what it needs of the others.
void AppDelegate::wireConcerns() {
  bridge_.setPostHandler([this](WebView& sender, SenderRole role, const nlohmann::json& body) {
    dispatch_.receive(sender, role, body);
  });
  using C = MessageConcern;
  dispatch_.route(C::readiness, readyMessages_);
  dispatch_.route(C::fan, fanMessages_);
  dispatch_.route(C::notes, noteMessages_);
  dispatch_.route(C::transfer, transferMessages_);
  dispatch_.route(C::floats, floatMessages_);
  dispatch_.route(C::surfaces, surfaceMessages_);
  dispatch_.route(C::interface, interfaceMessages_);
  dispatch_.route(C::services, serviceMessages_);
  dispatch_.route(C::settings, settingsMessages_);
  dispatch_.route(C::tray, trayMessages_);
  dispatch_.route(C::preferences, preferenceMessages_);
  if (testing_) {
    readyMessages_.setOnFanReady([this] { selfChecks_.fanReady(); });
  }

  const auto state = [this](bool focus) { statePush_.state(focus); };
  const auto cardHitAreas = [this] { return surfaces_.cardHitAreas(); };
  fan_.setNeighbours({
      .stopArming = [this] { pointer_.stopArming(); },
      .pointerLeft = [this] { pointer_.pointerLeftFan(); },
      .holdsPanel =
          [this] { return pointer_.arming() || drops_.armed() || drops_.receivingDrag(); },
      .disarmDropTarget = [this] { drops_.disarmDropTarget(); },
      .dropHovering = [this] { return drops_.hovering(); },
      .closeTray = [this] { tray_.closeTray(); },
      .trayOpen = [this] { return tray_.isOpen(); },
      .cardHitAreas = cardHitAreas,
      .clearMaterials = [this] { surfaces_.clearMaterials(); },
      .state = state,
      .setupMenu = [this] { tray_.setupMenu(); },
      .reducedMotion = [] { return reducedMotion(); },
      .raisedWithoutFocus = [this] { settings_.stayAbove(*fan_.panel()); },
  });
  pointer_.setNeighbours({
      .recordShortcutEvent =
          [this](const LocalEvent& event) {
            return preferencesEditing_.recordShortcutEvent(event);
          },
      .windowMouseEvent =
          [this](const LocalEvent& event) {
            settings_.windowMouseEvent(event);
            tray_.windowMouseEvent(event);
            floats_.windowMouseEvent(event);
          },
      .closeTray = [this] { tray_.closeTrayOnOutsidePress(); },
      .trayOpen = [this] { return tray_.isOpen(); },
      .updateTrayPointer = [this](Point point) { tray_.updateTrayPointer(point); },
      .dropArmed = [this] { return drops_.armed(); },
      .dropHovering = [this] { return drops_.hovering(); },
      .armDropTarget = [this](const Screen& screen) { drops_.armDropTarget(screen); },
      .disarmDropTarget = [this] { drops_.disarmDropTarget(); },
      .cardHitAreas = cardHitAreas,
      .state = state,
  });
  statePush_.setNeighbours({
      .updateStatusIndicator = [this] { tray_.updateStatusIndicator(); },
      .syncFloats = [this] { floats_.syncFloats(); },
      .arming = [this] { return pointer_.arming(); },
      .reducedMotion = [] { return reducedMotion(); },
      .shortcutChanges = [this]() -> const nlohmann::json& {
        return preferencesEditing_.shortcutChanges();
      },
  });
  drops_.setNeighbours({
      .arming = [this] { return pointer_.arming(); },
      .updateHitTest = [this](Point point) { pointer_.updatePointerHitTest(point); },
  });
  floats_.setNeighbours({
      .startLocalObservation = [this] { pointer_.startLocalObservation(); },
      .reducedMotion = [] { return reducedMotion(); },
  });
  transfer_.setNeighbours({
      .lastMouse = [this] { return pointer_.lastMouse(); },
      .pasteboard = [this] { return &clipboard_.pasteboard(); },
      .syncClipboardCount = [this] { clipboard_.noteOwnWrite(); },
      .thumbnail = [this](const std::filesystem::path& file) { return previews_.cached(file); },
  });
  textCollection_.setWriteToPasteboard(
      [this](const std::string& text) { clipboard_.writeText(text); });
  preferencesEditing_.setNeighbours({
      .configureClipboardIntake = [this] { clipboard_.configureClipboardIntake(); },
      .applyLaunchAtLogin = [this](bool enabled) { applyLaunchAtLogin(enabled); },
      .applyDockVisibility = [this](bool visible) { applyDockVisibility(visible); },
      .setupMenu = [this] { tray_.setupMenu(); },
      .state = state,
      .openSettings = [this](const std::string& mode) { settings_.openSettings(mode); },
      .collectSelectedText = [this] { textCollection_.collectSelectedText(); },
      .toggleRailFromShortcut = [this] { fan_.toggleRailFromShortcut(); },
      .applicationIsActive = [] { return applicationHasFocus(); },
      .settingsWindow = [this] { return settings_.window(); },
      .settingsWindowIsKey = [this] { return settings_.isKey(); },
  });
  tray_.setNeighbours({
      .pinned = [this] { return fan_.pinned(); },
      .collectImages =
          [this] {
            return stores_.preferences() == nullptr || stores_.preferences()->value().collectImages;
          },
      .beforeOpening =
          [this] {
            fan_.cancelDismiss();
            pointer_.cancelArming();
          },
      .activeScreen = [this] { return fan_.activeScreen(); },
      .rebuildMainMenu = [this] { applicationMenu_.rebuild(); },
  });
  applicationMenu_.setNeighbours({
      .controls = [this] { return menuActions_.applicationMenu(); },
      .label = [this](std::string_view english,
                      std::string_view chinese) { return presentation_.label(english, chinese); },
  });
  menuActions_.setNeighbours({
      .pinned = [this] { return fan_.pinned(); },
      .collapse = [this] { fan_.collapse(); },
      .pinNotes = [this] { fan_.pinNotes(); },
      .showNotes = [this] { fan_.reveal(true, false); },
      .closeTray = [this] { tray_.closeTray(); },
      .openSettings = [this](const std::string& mode) { settings_.openSettings(mode); },
      .settingsOpen = [this] { return settings_.view() != nullptr; },
      .presentSettings = [this] { settings_.presentSettings(); },
      .quit = [this] { terminate(); },
      .label = [this](std::string_view english,
                      std::string_view chinese) { return presentation_.label(english, chinese); },
  });
  settings_.setNeighbours({
      .finishShortcutRecording =
          [this](bool cancelled) { preferencesEditing_.finishShortcutRecording(cancelled); },
      .recordingShortcut = [this] { return preferencesEditing_.recordingShortcut(); },
      .refreshShortcutAvailability = [this] { preferencesEditing_.refreshShortcutAvailability(); },
      .startLocalObservation = [this] { pointer_.startLocalObservation(); },
      .holdFan =
          [this] {
            fan_.cancelDismiss();
            pointer_.cancelHoverTimer();
            fan_.chooseScreenIfHidden();
          },
      .scheduleDismiss = [this] { fan_.scheduleDismiss(); },
      .activeScreen = [this] { return fan_.activeScreen(); },
      .previousApplication = [this] { return fan_.previousApplication(); },
      .applicationIsActive = [] { return applicationHasFocus(); },
  });
  surfaces_.setOnHitAreasChanged(
      [this] { pointer_.updatePointerHitTest(desktop_.mouseLocation()); });
}

std::optional<std::string> AppDelegate::argument(const std::string& name) const {
  return brindlet::argument(words_, name);
}

void AppDelegate::terminate() {
  application_.terminate();
}

// Our one window that belongs in a taskbar is the settings window.
void AppDelegate::setActivationPolicy(ActivationPolicy policy) {
  activationPolicy_ = policy;
  settings_.setShowsInTaskbar(policy == ActivationPolicy::regular);
}

// Whether our windows show in the taskbar; the settings window keeps its place in front.
void AppDelegate::applyDockVisibility(bool visible) {
  if (testing_) {
    return;
  }
  setActivationPolicy(visible ? ActivationPolicy::regular : ActivationPolicy::accessory);
  if (settings_.view() != nullptr) {
    dockVisibilityWork_ = MainQueue::async([this] { settings_.presentSettings(); });
  }
}

// Operations of later work, called from start-up and shut-down; they do nothing yet.
void AppDelegate::applicationShouldHandleReopen() {
  menuActions_.applicationShouldHandleReopen();
}
void AppDelegate::resolveShortcutsAtStartup() {
  preferencesEditing_.resolveShortcutsAtStartup();
}

void AppDelegate::applyLaunchAtLogin(bool enabled) {
  services_.applyLaunchAtLogin(enabled);
}

// Runs before the locale is chosen, so titles use the initial "en". Throws: a bad hand-off is a
// fatal start-up error.
void AppDelegate::restoreUpdateHandoff(const std::filesystem::path& appData,
                                       const std::optional<std::string>& from) {
  const HandoffTarget target{displayID(fan_.activeScreen()),
                             presentation_.label(texts::image.english, texts::image.chinese)};
  restoredHandoff_ = brindlet::restoreUpdateHandoff(appData, from, *stores_.notes(), target);
}

void AppDelegate::addObservers() {
  sleepObserver_ = SleepObserver::start([this] { fan_.willSleep(); });
  fan_.followScreenChanges();
}

void AppDelegate::removeObservers() {
  sleepObserver_.reset();
  fan_.stopFollowingScreenChanges();
}

}  // namespace brindlet
