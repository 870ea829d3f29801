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
      fan_(desktop_, state_, testing_, statePush_, pointer_, windows_),
      statePush_(bridge_, state_, fan_, stores_, presentation_, previews_, windows_,
                 preferencesEditing_),
      previews_(statePush_),
      pointer_(desktop_, state_, fan_, bridge_, testing_, statePush_, windows_),
      surfaces_(state_, fan_, stores_, pointer_),
      arrival_(stores_, previews_, fan_),
      drops_(desktop_, state_, fan_, bridge_, stores_, previews_, arrival_, pointer_),
      tray_(bridge_, presentation_, desktop_, state_, stores_, fan_, pointer_, menuActions_,
            applicationMenu_),
      settings_(bridge_, desktop_, presentation_, state_, testing_, fan_, pointer_,
                preferencesEditing_),
      transfer_(bridge_, fan_, state_, testing_, pointer_, clipboard_, previews_),
      floats_(bridge_, fan_, stores_, state_, previews_, transfer_, desktop_, pointer_),
      preferencesEditing_(bridge_, stores_, state_, testing_, statePush_, fan_, windows_,
                          clipboard_, textCollection_, *this),
      windows_({.fan = fan_,
                .tray = tray_,
                .drops = drops_,
                .surfaces = surfaces_,
                .floats = floats_,
                .settings = settings_,
                .preferencesEditing = preferencesEditing_,
                .bridge = bridge_}),
      menuActions_(preferencesEditing_, bridge_, stores_, state_, presentation_, fan_, windows_,
                   *this),
      applicationMenu_(menuActions_, presentation_),
      services_(bridge_, presentation_, testing_),
      textCollection_(stores_, fan_, arrival_, bridge_, presentation_, clipboard_),
      clipboard_(system_, fan_, stores_, previews_, arrival_, bridge_, testing_),
      readyMessages_(bridge_, state_, statePush_, floats_, tray_, desktop_),
      fanMessages_(fan_, state_, statePush_),
      noteMessages_(stores_, fan_, state_, statePush_, arrival_, bridge_, previews_, floats_),
      transferMessages_(stores_, fan_, state_, transfer_, clipboard_, bridge_),
      floatMessages_(fan_, state_, floats_, statePush_),
      surfaceMessages_(surfaces_),
      interfaceMessages_(presentation_, statePush_, tray_, settings_, testing_),
      serviceMessages_(stores_, state_, services_, textCollection_),
      settingsMessages_(settings_, tray_),
      trayMessages_(tray_, *this),
      preferenceMessages_(preferencesEditing_),
      dispatch_(bridge_, presentation_, [this] { return state_.recordingShortcut(); }),
      selfChecks_(*this, selfChecks) {
  routeMessages();
}

AppDelegate::~AppDelegate() {
  // Panels do not own their web views: detach them before the views go.
  fan_.close();
  settings_.close();
  tray_.close();
}

// Page messages go to the handler of their concern.
void AppDelegate::routeMessages() {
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
  tray_.setCatchUp([this](WebView& view) { readyMessages_.catchUp(view, SenderRole::popup); });
  if (testing_) {
    readyMessages_.setOnFanReady([this] { selfChecks_.fanReady(); });
  }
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

// Another launch of the application.
void AppDelegate::applicationShouldHandleReopen() {
  menuActions_.applicationShouldHandleReopen();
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
