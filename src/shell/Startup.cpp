#include <filesystem>

#include "AppDelegate.h"
#include "AppPaths.h"
#include "Application.h"
#include "DataRoot.h"
#include "LocaleRule.h"
#include "NotePanel.h"
#include "PreferencesStore.h"
#include "PreferredLanguages.h"
#include "SessionStore.h"
#include "StoreError.h"
#include "UserDefaults.h"

namespace brindlet {
namespace {

std::filesystem::path standardized(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).lexically_normal();
}

}  // namespace

// Steps run in this exact order; a fatal error ends the start-up where it happens.
void AppDelegate::applicationDidFinishLaunching() {
  setActivationPolicy(testing.testing ? ActivationPolicy::accessory : ActivationPolicy::regular);
  // A second running copy never gets here: Application::run forwards it and returns.
  if (auto icon = brandIcon()) {
    Application::setIcon(icon->string());
  }

  const auto uiRootArgument = argument("--ui-root");
  notes.uiRoot = standardized(uiRootArgument ? std::filesystem::path(*uiRootArgument)
                                             : resourcesDirectory() / "NativeUI");
  std::error_code missing;
  if (!std::filesystem::exists(*notes.uiRoot / "index.html", missing)) {
    fatal(StoreError::invalidConfiguration("Offline UI files are missing"));
    return;
  }
  texts.menuCopy = MenuCopy::load(*notes.uiRoot / "menus.json");

  const auto dataRoot = chooseDataRoot(testing.testing, userDataRoot(), temporaryDirectory());
  if (testing.testing) {
    testing.testingDataRoot = dataRoot;
  }
  try {
    notes.store = std::make_unique<SessionStore>(dataRoot / "Sessions");
  } catch (const std::exception& error) {
    fatal(error);
    return;
  }

  // Testing mode reads no user default but "locale".
  const UserDefaults defaults;
  const bool legacyCollection =
      testing.testing ? true : defaults.boolean("collectImages").value_or(true);
  notes.preferences =
      std::make_unique<PreferencesStore>(dataRoot / "preferences.json", legacyCollection);

  if (!testing.testing) {
    setActivationPolicy(notes.preferences->value().showInDock ? ActivationPolicy::regular
                                                              : ActivationPolicy::accessory);
    try {
      restoreUpdateHandoff(dataRoot, std::nullopt);
    } catch (const std::exception& error) {
      fatal(error);
      return;
    }
  }

  texts.locale = chooseLocale(defaults.string("locale"), preferredLanguages());
  texts.appearance =
      testing.testing ? "glass" : normalizeAppearance(defaults.string("websiteAppearance"));

  openPointerSources();
  buildFanPanel();
  setupMenu();
  diagnosticsWork_ = MainQueue::asyncAfter(1.0, [this] { writeStartupDiagnostics(); });

  if (testing.testing) {
    startupWatchdog();
    seed();
    reveal(false, false);
  } else {
    configureClipboardIntake();
    startPointerObservation();
    resolveShortcutsAtStartup();
  }
  addObservers();
}

// The fan: a hidden, transparent utility panel holding the rail page, shown by the first reveal.
void AppDelegate::buildFanPanel() {
  fan.panel = std::make_unique<NotePanel>(Rect{0, 0, 900, 180}, PanelLevel::Floating);
  fan.panel->setTitle("Kestrap");
  fan.web = makeWebView("rail");
  fan.panel->setContent(fan.web.get());
  // The drop target goes above the web view once it exists; its hover and drop callbacks are
  // handleDropHover and handleDroppedPayloads.
}

void AppDelegate::addObservers() {
  sleepObserver_ = SleepObserver::start([this] { willSleep(); });
  screenChanges_ = Screens::observeChanges([this] { screenChanged(); });
}

void AppDelegate::removeObservers() {
  sleepObserver_.reset();
  screenChanges_ = ScreenChangeSubscription();
}

}  // namespace brindlet
