#include "AppDelegate.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "Application.h"
#include "Arguments.h"
#include "Image.h"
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
      desktop_(selfChecks != nullptr ? selfChecks->desktopFor(words_, system_) : system_),
      presentation_(state_),
      bridge_(presentation_, state_),
      fan_(desktop_, state_, testing_),
      statePush_(bridge_, state_, fan_, stores_, presentation_, previews_),
      pointer_(desktop_, state_, fan_, bridge_, testing_),
      surfaces_(state_, fan_, stores_),
      arrival_(stores_, previews_, fan_),
      drops_(desktop_, state_, fan_, bridge_, stores_, previews_, arrival_),
      tray_(bridge_, presentation_, desktop_, state_, stores_),
      settings_(bridge_, desktop_, presentation_, state_, testing_),
      transfer_(bridge_, fan_, state_, testing_),
      floats_(bridge_, fan_, stores_, state_, previews_, transfer_, desktop_),
      preferencesEditing_(bridge_, stores_, state_, testing_),
      windows_({.fan = fan_,
                .tray = tray_,
                .drops = drops_,
                .surfaces = surfaces_,
                .floats = floats_,
                .settings = settings_,
                .preferencesEditing = preferencesEditing_,
                .bridge = bridge_}),
      menuActions_(preferencesEditing_, bridge_, stores_, state_),
      services_(bridge_, presentation_, testing_),
      textCollection_(stores_, fan_, arrival_, bridge_, presentation_),
      clipboard_(system_, fan_, stores_, previews_, arrival_, bridge_, testing_),
      readyMessages_(bridge_, state_, statePush_, floats_, tray_, desktop_),
      fanMessages_(fan_, state_, statePush_),
      noteMessages_(stores_, fan_, state_, statePush_, arrival_, bridge_, previews_, floats_),
      transferMessages_(stores_, fan_, state_, transfer_, bridge_),
      floatMessages_(fan_, state_, floats_, statePush_),
      surfaceMessages_(surfaces_),
      interfaceMessages_(presentation_, statePush_, tray_, settings_, testing_),
      serviceMessages_(stores_, state_, services_, textCollection_),
      settingsMessages_(settings_, tray_),
      trayMessages_(tray_, [this] { terminate(); }),
      preferenceMessages_(preferencesEditing_),
      dispatch_(bridge_, presentation_, [this] { return state_.recordingShortcut(); }),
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

  // Who implements which interface: the fan is FanControl, pointer tracking PointerControl, the
  // state push PagePush, the other windows WindowsControl, preferences editing ShortcutEditing
  // and the clipboard ClipboardControl. What remains are the delegate's own steps and adapters.
  fan_.setNeighbours({.page = &statePush_, .pointer = &pointer_, .windows = &windows_});
  pointer_.setNeighbours({.page = &statePush_, .windows = &windows_});
  statePush_.setNeighbours({.windows = &windows_, .shortcuts = &preferencesEditing_});
  drops_.setNeighbours({.pointer = &pointer_});
  floats_.setNeighbours({.pointer = &pointer_});
  tray_.setNeighbours({
      .fan = &fan_,
      .pointer = &pointer_,
      .rebuildMainMenu = [this] { applicationMenu_.rebuild(); },
      .statusMenu = [this] { return menuActions_.statusItemMenu(); },
      .performMenuAction = [this](MenuAction action) { menuActions_.perform(action); },
  });
  settings_.setNeighbours({.fan = &fan_, .pointer = &pointer_, .shortcuts = &preferencesEditing_});
  preferencesEditing_.setNeighbours({
      .page = &statePush_,
      .fan = &fan_,
      .windows = &windows_,
      .clipboard = &clipboard_,
      .applyLaunchAtLogin = [this](bool enabled) { applyLaunchAtLogin(enabled); },
      .applyDockVisibility = [this](bool visible) { applyDockVisibility(visible); },
      .collectSelectedText = [this] { textCollection_.collectSelectedText(); },
  });
  // The menus' texts in the locale in force.
  const MenuLabel label = [this](std::string_view english, std::string_view chinese) {
    return presentation_.label(english, chinese);
  };
  menuActions_.setNeighbours({
      .fan = &fan_,
      .windows = &windows_,
      .quit = [this] { terminate(); },
      .label = label,
  });
  applicationMenu_.setNeighbours({
      .controls = [this] { return menuActions_.applicationMenu(); },
      .label = label,
  });
  transfer_.setNeighbours({.pointer = &pointer_, .clipboard = &clipboard_, .previews = &previews_});
  textCollection_.setClipboard(&clipboard_);
  surfaces_.setPointer(&pointer_);
}

std::optional<std::string> AppDelegate::argument(const std::string& name) const {
  return brindlet::argument(words_, name);
}

void AppDelegate::terminate() {
  application_.terminate();
}

// Our one window that belongs in a taskbar is the settings window.
void AppDelegate::setActivationPolicy(ActivationPolicy policy) {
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

// Start-up's and shut-down's steps that another concern performs.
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
// fatal start-up error. A termination request ends it between two notes.
void AppDelegate::restoreUpdateHandoff(const std::filesystem::path& appData,
                                       const std::optional<std::string>& from) {
  const HandoffTarget target{displayID(fan_.activeScreen()),
                             presentation_.label(texts::image.english, texts::image.chinese),
                             [](std::string_view png) {
                               return Image::isWholePicture(std::span(
                                   reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
                             },
                             [this] { return application_.terminationRequested(); }};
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
