#include "AppDelegate.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "AppPaths.h"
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
namespace {

// The page's folder: "--ui-root", else NativeUI among the resources beside the binary.
std::filesystem::path interfaceRootFor(const std::vector<std::string>& words) {
  const auto given = argument(words, "--ui-root");
  const auto root = given ? std::filesystem::path(*given) : resourcesDirectory() / "NativeUI";
  return std::filesystem::absolute(root).lexically_normal();
}

}  // namespace

AppDelegate::AppDelegate(Application& application, std::vector<std::string> words,
                         SelfCheckRunner* selfChecks)
    : AppDelegate(application, words, RunMode::fromArguments(words), selfChecks) {}

AppDelegate::AppDelegate(Application& application, std::vector<std::string> words, RunMode mode,
                         SelfCheckRunner* selfChecks)
    : application_(application),
      words_(std::move(words)),
      mode_(std::move(mode)),
      desktop_(selfChecks != nullptr ? selfChecks->desktopFor(words_, system_) : system_),
      presentation_(ShellState::PresentationWriter(state_)),
      // Posts come only from the concerns' views, so the concerns exist by then.
      bridge_(interfaceRootFor(words_), presentation_, ShellState::ErrorWriter(state_),
              [this](WebView& sender, SenderRole role, const nlohmann::json& body) {
                shell_->dispatch.receive(sender, role, body);
              }),
      selfChecks_(*this, selfChecks) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::buildConcerns(std::unique_ptr<Stores> stores) {
  shell_ = std::make_unique<ShellConcerns>(
      ShellSurroundings{desktop_, state_, presentation_, bridge_, *this, mode_}, std::move(stores));
}

// Only a run that ends in a self-check starts one.
void AppDelegate::fanPageReady() {
  if (mode_.startupEnd == StartupEnd::startSelfCheck) {
    selfChecks_.fanReady();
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
  shell_->settings.setShowsInTaskbar(policy == ActivationPolicy::regular);
}

// Whether our windows show in the taskbar; the settings window keeps its place in front.
void AppDelegate::applyDockVisibility(bool visible) {
  if (!mode_.followsDockPreference) {
    return;
  }
  setActivationPolicy(visible ? ActivationPolicy::regular : ActivationPolicy::accessory);
  if (shell_->settings.view() != nullptr) {
    dockVisibilityWork_ = MainQueue::async([this] { shell_->settings.presentSettings(); });
  }
}

// Another launch of the application.
void AppDelegate::applicationShouldHandleReopen() {
  if (shell_) {
    shell_->menuActions.applicationShouldHandleReopen();
  }
}

void AppDelegate::applyLaunchAtLogin(bool enabled) {
  shell_->services.applyLaunchAtLogin(enabled);
}

// Runs before the locale is chosen, so titles use the initial "en". Throws: a bad hand-off is a
// fatal start-up error. A termination request ends it between two notes.
void AppDelegate::restoreUpdateHandoff(const std::filesystem::path& appData,
                                       const std::optional<std::string>& from) {
  const HandoffTarget target{displayID(shell_->fan.activeScreen()),
                             presentation_.label(texts::image.english, texts::image.chinese),
                             [](std::string_view png) {
                               return Image::isWholePicture(std::span(
                                   reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
                             },
                             [this] { return application_.terminationRequested(); }};
  restoredHandoff_ = brindlet::restoreUpdateHandoff(appData, from, shell_->stores->notes(), target);
}

void AppDelegate::addObservers() {
  sleepObserver_ = SleepObserver::start([this] { shell_->fan.willSleep(); });
  shell_->fan.followScreenChanges();
}

void AppDelegate::removeObservers() {
  sleepObserver_.reset();
  if (shell_) {
    shell_->fan.stopFollowingScreenChanges();
  }
}

}  // namespace brindlet
