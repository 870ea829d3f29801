#include <filesystem>
#include <memory>

#include "AppDelegate.h"
#include "AppPaths.h"
#include "Application.h"
#include "DataRoot.h"
#include "LocaleRule.h"
#include "PreferencesStore.h"
#include "PreferredLanguages.h"
#include "StoreError.h"
#include "UserDefaults.h"
#include "Version.h"

namespace brindlet {

// Steps run in this exact order; a fatal error ends the start-up where it happens.
void AppDelegate::applicationDidFinishLaunching() {
  // A second running copy never gets here: Application::run forwards it and returns.
  if (auto icon = brandIcon()) {
    Application::setIcon(icon->string());
  }

  const auto& uiRoot = bridge_.interfaceRoot();
  std::error_code missing;
  if (!std::filesystem::exists(uiRoot / "index.html", missing)) {
    fatal(StoreError::invalidConfiguration("Offline UI files are missing"));
    return;
  }
  presentation_.loadMenuCopy(uiRoot / "menus.json");

  const auto dataRoot = chooseDataRoot(mode_.ownDataFolder, userDataRoot(), temporaryDirectory());
  if (mode_.ownDataFolder) {
    testingDataRoot_ = dataRoot;
  }
  // A default the run sets itself is never read.
  const UserDefaults defaults;
  const bool legacyCollection =
      mode_.collectImages ? *mode_.collectImages : defaults.boolean("collectImages").value_or(true);
  std::unique_ptr<Stores> stores;
  try {
    stores = std::make_unique<Stores>(dataRoot / "Sessions", dataRoot / "preferences.json",
                                      legacyCollection);
  } catch (const std::exception& error) {
    fatal(error);
    return;
  }
  buildConcerns(std::move(stores));
  ShellConcerns& shell = *shell_;

  setActivationPolicy(mode_.followsDockPreference ? ActivationPolicy::regular
                                                  : ActivationPolicy::accessory);
  if (mode_.followsDockPreference) {
    setActivationPolicy(shell.stores->preferences().value().showInDock
                            ? ActivationPolicy::regular
                            : ActivationPolicy::accessory);
  }
  if (mode_.restoresUpdateHandoff) {
    try {
      restoreUpdateHandoff(dataRoot, argument("--restore-session"));
    } catch (const std::exception& error) {
      fatal(error);
      return;
    }
    // Asked to end during the hand-off: the loop's first turn runs the shut-down steps.
    if (application_.terminationRequested()) {
      return;
    }
  }

  presentation_.setLocale(chooseLocale(defaults.string("locale"), preferredLanguages()));
  presentation_.setAppearance(mode_.appearance
                                  ? *mode_.appearance
                                  : normalizeAppearance(defaults.string("websiteAppearance")));
  // A settings file read only in part: every page says which settings are at their defaults,
  // the settings page too once it opens.
  if (const auto& unread = shell.stores->preferences().loadError()) {
    bridge_.error(*unread);
  }

  system_.openConnection();
  shell.pointer.openPointerSources(system_.connection());
  buildFanPanel();
  shell.tray.setupMenu();
  shell.menuActions.registerActions(application_);
  shell.applicationMenu.registerActions(application_);
  diagnosticsWork_ = MainQueue::asyncAfter(1.0, [this] { writeStartupDiagnostics(); });

  if (mode_.startupEnd == StartupEnd::startSelfCheck) {
    startupWatchdog();
    seed();
    shell.fan.reveal(false, false);
  } else {
    shell.clipboard.configureClipboardIntake();
    shell.pointer.startPointerObservation();
    shell.preferencesEditing.resolveShortcutsAtStartup();
  }
  addObservers();
}

// The fan's page goes into its panel; the drop target goes above it once it exists.
void AppDelegate::buildFanPanel() {
  auto view = bridge_.makeWebView("rail");
  bridge_.attach(*view, SenderRole::fan);
  shell_->fan.buildPanel(std::move(view));
  shell_->drops.buildDropView(system_.connection());
}

}  // namespace brindlet
