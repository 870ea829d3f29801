#pragma once

// The one application delegate: start-up creates it, it owns every concern of the application
// (each an object with its own state) for the life of the process and wires them together; the
// self-checks drive it through its door. Main thread only.

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ApplicationSteps.h"
#include "Bridge.h"
#include "MainQueue.h"
#include "Presentation.h"
#include "RunMode.h"
#include "SelfCheckLauncher.h"
#include "ShellConcerns.h"
#include "ShellDoor.h"
#include "ShellState.h"
#include "X11Desktop.h"

namespace brindlet {

class Application;
class SleepObserver;

// Whether our windows show in the taskbar (regular) or not (accessory).
enum class ActivationPolicy { regular, accessory };

class AppDelegate : public ShellDoor, public ApplicationSteps {
 public:
  // `selfChecks` starts the check a testing run asks for, and says which desktop the concerns
  // read; without it none starts and they read the system's. `mode` is what the command line
  // makes of the run unless given.
  AppDelegate(Application& application, std::vector<std::string> words,
              SelfCheckRunner* selfChecks = nullptr);
  AppDelegate(Application& application, std::vector<std::string> words, RunMode mode,
              SelfCheckRunner* selfChecks = nullptr);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;
  ~AppDelegate() override;

  // The entry (ApplicationMain, and the tests and benchmarks that run a delegate themselves):
  // start-up, reopening and shut-down, and what this run does differently.
  void applicationDidFinishLaunching();
  void applicationShouldHandleReopen();
  void applicationWillTerminate();
  const RunMode& mode() const { return mode_; }

  // The door (ShellDoor: the self-checks' way in). The run, then the shell.
  void fatal(const std::exception& error) override;
  // Ends the application through its shut-down steps (also one of the delegate's own steps).
  void terminate() override;
  std::optional<std::string> argument(const std::string& name) const override;
  const std::vector<std::string>& words() const override { return words_; }
  // Testing mode's data folder, removed at shut-down.
  const std::optional<std::filesystem::path>& testingDataRoot() const override {
    return testingDataRoot_;
  }
  const ShellState& state() const override { return state_; }
  Stores& stores() override { return *shell_->stores; }
  Presentation& presentation() override { return presentation_; }
  Application& application() override { return application_; }
  Fan& fan() override { return shell_->fan; }
  PointerTracking& pointer() override { return shell_->pointer; }
  PagePush& page() override { return shell_->statePush; }
  TrayControl& trayControl() override { return shell_->windows; }
  FloatsControl& floatsControl() override { return shell_->floats; }
  SettingsWindowControl& settingsControl() override { return shell_->windows; }
  const ShellViews& views() const override { return shell_->windows; }
  ShortcutEditing& shortcuts() override { return shell_->preferencesEditing; }
  void copy(const InboxItem& note) override;
  void pinSelection(const std::string& text) override;
  Pasteboard& pasteboard() override;
  ClipboardIntake& installClipboardIntake(std::unique_ptr<ClipboardIntake> intake) override;
  void removeClipboardIntake() override;
  std::optional<std::vector<MenuItem>> applicationDockMenu() const override;
  void openPreferences() override;

  // The delegate's own steps the concerns ask for (ApplicationSteps; terminate() above).
  void applyLaunchAtLogin(bool enabled) override;
  void applyDockVisibility(bool visible) override;
  void fanPageReady() override;

  // The concerns, for their tests and the benchmarks; they exist once start-up opened the
  // stores.
  Bridge& bridge() { return bridge_; }
  CardSurfaces& surfaces() { return shell_->surfaces; }
  StatePush& statePush() { return shell_->statePush; }
  PreviewCache& previews() { return shell_->previews; }
  Tray& tray() { return shell_->tray; }
  SettingsWindow& settings() { return shell_->settings; }
  Floats& floats() { return shell_->floats; }
  NoteTransfer& transfer() { return shell_->transfer; }
  Drops& drops() { return shell_->drops; }
  TextCollection& textCollection() { return shell_->textCollection; }
  ClipboardNotes& clipboard() { return shell_->clipboard; }
  PreferencesEditing& preferencesEditing() { return shell_->preferencesEditing; }
  ApplicationMenu& applicationMenu() { return shell_->applicationMenu; }
  MessageDispatch& dispatch() { return shell_->dispatch; }

 private:
  void buildConcerns(std::unique_ptr<Stores> stores);
  void buildFanPanel();
  void setActivationPolicy(ActivationPolicy policy);
  void restoreUpdateHandoff(const std::filesystem::path& appData,
                            const std::optional<std::string>& from);
  void writeStartupDiagnostics();
  void startupWatchdog();
  void seed();
  void addObservers();
  void removeObservers();
  void stopConcerns(ShellConcerns& shell);

  Application& application_;
  const std::vector<std::string> words_;
  const RunMode mode_;
  std::optional<std::filesystem::path> testingDataRoot_;
  bool startupFailed_ = false;
  std::optional<std::filesystem::path> restoredHandoff_;

  X11Desktop system_;
  // What the concerns read of the desktop: the system's, or a self-check's view of it.
  Desktop& desktop_;
  ShellState state_;
  Presentation presentation_;
  Bridge bridge_;
  // Built by start-up once the stores are open; none when opening them failed.
  std::unique_ptr<ShellConcerns> shell_;

  // Delayed work that must not outlive the delegate.
  ScheduledWork diagnosticsWork_;
  ScheduledWork dockVisibilityWork_;
  SelfCheckLauncher selfChecks_;
  ScheduledWork watchdogWork_;
  std::unique_ptr<SleepObserver> sleepObserver_;
};

}  // namespace brindlet
