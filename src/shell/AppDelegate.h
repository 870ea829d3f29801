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

#include "ApplicationMenu.h"
#include "ApplicationSteps.h"
#include "Arrival.h"
#include "Bridge.h"
#include "CardSurfaces.h"
#include "ClipboardNotes.h"
#include "Drops.h"
#include "Fan.h"
#include "Floats.h"
#include "MainQueue.h"
#include "MenuActions.h"
#include "NoteTransfer.h"
#include "PointerTracking.h"
#include "PreferencesEditing.h"
#include "Presentation.h"
#include "PreviewCache.h"
#include "Screens.h"
#include "SelfCheckLauncher.h"
#include "ServiceRequests.h"
#include "SettingsWindow.h"
#include "ShellDoor.h"
#include "ShellState.h"
#include "ShellWindows.h"
#include "StatePush.h"
#include "Stores.h"
#include "TextCollection.h"
#include "Tray.h"
#include "X11Desktop.h"
#include "messages/FanMessages.h"
#include "messages/FloatMessages.h"
#include "messages/InterfaceMessages.h"
#include "messages/MessageDispatch.h"
#include "messages/NoteMessages.h"
#include "messages/PreferenceMessages.h"
#include "messages/ReadyMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/SettingsMessages.h"
#include "messages/SurfaceMessages.h"
#include "messages/TransferMessages.h"
#include "messages/TrayMessages.h"

namespace brindlet {

class Application;
class SessionStore;
class SleepObserver;

// Whether our windows show in the taskbar (regular) or not (accessory).
enum class ActivationPolicy { regular, accessory };

class AppDelegate : public ShellDoor, public ApplicationSteps {
 public:
  // `selfChecks` starts the check a testing run asks for, and says which desktop the concerns
  // read; without it none starts and they read the system's.
  AppDelegate(Application& application, std::vector<std::string> words,
              SelfCheckRunner* selfChecks = nullptr);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;
  ~AppDelegate() override;

  // The entry (ApplicationMain, and the tests and benchmarks that run a delegate themselves):
  // start-up, reopening and shut-down, and whether this is a testing run.
  void applicationDidFinishLaunching();
  void applicationShouldHandleReopen();
  void applicationWillTerminate();
  bool isTesting() const { return testing_; }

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
  Stores& stores() override { return stores_; }
  Presentation& presentation() override { return presentation_; }
  Application& application() override { return application_; }
  Fan& fan() override { return fan_; }
  PointerTracking& pointer() override { return pointer_; }
  PagePush& page() override { return statePush_; }
  WindowsControl& windows() override { return windows_; }
  const ShellViews& views() const override { return windows_; }
  ShortcutEditing& shortcuts() override { return preferencesEditing_; }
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

  // The concerns, for their tests and the benchmarks.
  Bridge& bridge() { return bridge_; }
  CardSurfaces& surfaces() { return surfaces_; }
  StatePush& statePush() { return statePush_; }
  PreviewCache& previews() { return previews_; }
  Tray& tray() { return tray_; }
  SettingsWindow& settings() { return settings_; }
  Floats& floats() { return floats_; }
  NoteTransfer& transfer() { return transfer_; }
  Drops& drops() { return drops_; }
  TextCollection& textCollection() { return textCollection_; }
  ClipboardNotes& clipboard() { return clipboard_; }
  PreferencesEditing& preferencesEditing() { return preferencesEditing_; }
  ApplicationMenu& applicationMenu() { return applicationMenu_; }
  MessageDispatch& dispatch() { return dispatch_; }

 private:
  void routeMessages();
  void buildFanPanel();
  void setActivationPolicy(ActivationPolicy policy);
  void restoreUpdateHandoff(const std::filesystem::path& appData,
                            const std::optional<std::string>& from);
  void writeStartupDiagnostics();
  void startupWatchdog();
  void seed();
  void addObservers();
  void removeObservers();

  Application& application_;
  const std::vector<std::string> words_;
  const bool testing_;
  std::optional<std::filesystem::path> testingDataRoot_;
  bool startupFailed_ = false;
  std::optional<std::filesystem::path> restoredHandoff_;

  // Each concern is given its neighbours once, in the constructor's initialiser list, as
  // references; its constructor only stores them and never calls them. So a neighbour may be a
  // member declared later (the fan, the state push and the windows need each other), reached
  // through the interface it implements. Members are declared so that each is built after what
  // it uses during its construction, and destroyed the other way round; the thumbnail cache
  // comes after the state push it pushes through, so it goes first, with its worker and its
  // pending push. Who implements which interface: Fan is FanControl, PointerTracking
  // PointerControl, StatePush PagePush, ShellWindows WindowsControl and ShellViews,
  // PreferencesEditing ShortcutEditing, ClipboardNotes ClipboardControl, TextCollection
  // TextCollecting, MenuActions MenuChoices, ApplicationMenu MainMenuControl, and the delegate
  // ApplicationSteps.
  X11Desktop system_;
  // What the concerns read of the desktop: the system's, or a self-check's view of it.
  Desktop& desktop_;
  ShellState state_;
  Presentation presentation_;
  Stores stores_;
  Bridge bridge_;
  Fan fan_;
  StatePush statePush_;
  PreviewCache previews_;
  PointerTracking pointer_;
  CardSurfaces surfaces_;
  Arrival arrival_;
  Drops drops_;
  Tray tray_;
  SettingsWindow settings_;
  NoteTransfer transfer_;
  Floats floats_;
  PreferencesEditing preferencesEditing_;
  ShellWindows windows_;
  MenuActions menuActions_;
  ApplicationMenu applicationMenu_;
  ServiceRequests services_;
  TextCollection textCollection_;
  ClipboardNotes clipboard_;

  ReadyMessages readyMessages_;
  FanMessages fanMessages_;
  NoteMessages noteMessages_;
  TransferMessages transferMessages_;
  FloatMessages floatMessages_;
  SurfaceMessages surfaceMessages_;
  InterfaceMessages interfaceMessages_;
  ServiceMessages serviceMessages_;
  SettingsMessages settingsMessages_;
  TrayMessages trayMessages_;
  PreferenceMessages preferenceMessages_;
  MessageDispatch dispatch_;

  // Delayed work that must not outlive the delegate.
  ScheduledWork diagnosticsWork_;
  ScheduledWork dockVisibilityWork_;
  SelfCheckLauncher selfChecks_;
  ScheduledWork watchdogWork_;
  std::unique_ptr<SleepObserver> sleepObserver_;
};

}  // namespace brindlet
