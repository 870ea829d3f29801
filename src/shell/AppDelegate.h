#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DragPasteboard.h"
#include "EventMonitor.h"
#include "Geometry.h"
#include "LocaleRule.h"
#include "MainQueue.h"
#include "MaterialView.h"
#include "MenuCopy.h"
#include "Owned.h"
#include "PointerThrottle.h"
#include "Screens.h"
#include "SleepObserver.h"
#include "WebView.h"

namespace brindlet {

class Application;
class NotePanel;
class PreferencesStore;
class PrivateXConnection;
class SessionStore;
struct InboxItem;

// Filled in by the services and the later shell work; owned here through Owned<>.
class ClipboardIntake;
class DropTargetView;
class FloatSession;
class HotKeys;
class ShortcutRecording;
class StatusItem;
struct DroppedPayload;

// The message receiver's vocabulary (MessageAcceptance.h).
struct AcceptedMessage;
struct AppPreferences;
enum class EditingShortcut;
enum class SenderRole;

// Whether our windows show in the taskbar (regular) or not (accessory).
enum class ActivationPolicy { regular, accessory };

struct TestingState {
  bool testing = false;  // fixed when the delegate is created
  std::optional<std::filesystem::path> testingDataRoot;
  bool smokeStarted = false;
  bool startupFailed = false;
  // The self-checks replace these with fixed answers.
  std::function<Point()> dismissalPointer = [] { return Screens::mouseLocation(); };
  std::function<unsigned()> dismissalButtons = [] { return Screens::pressedMouseButtons(); };
};

struct FanState {
  std::unique_ptr<NotePanel> panel;
  std::unique_ptr<WebView> web;
  bool previewing = false;
  bool composing = false;
  bool expanded = false;
  bool pinned = false;
  bool dragging = false;
  std::optional<Screen> currentScreen;
  double peekUntil = -1e300;  // main-queue uptime seconds; the distant past
  Timer dismiss;
  ScheduledWork hideWork;
  // The application that was frontmost before we took focus (X window id), if any.
  std::optional<unsigned long> previousApplication;
};

struct PointerState {
  // Our own X connection: raw pointer events, the drag pasteboard and the active window.
  std::shared_ptr<PrivateXConnection> xConnection;
  std::unique_ptr<DragPasteboard> dragPasteboard;
  long lastDragCount = 0;
  bool arming = false;
  // Whether the pointer was inside the fan's page at the last "pointer" message, and when.
  fan::PointerThrottle feedback;
  bool previousEdge = false;
  std::unique_ptr<GlobalEventMonitor> globalMonitor;
  std::unique_ptr<LocalEventMonitor> localMonitor;
  Timer hover;
  std::optional<LocalEvent> lastMouse;
};

struct DropState {
  Owned<DropTargetView> dropView;
  bool dropArmed = false;
  bool dropHovering = false;
};

struct SurfaceState {
  // Made with the first blur view; the fan panel outlives it.
  std::unique_ptr<MaterialLayer> materialLayer;
  std::map<std::string, std::unique_ptr<MaterialView>> materialViews;
  std::vector<fan::CardHitArea> cardHitAreas;  // page coordinates, angles in radians
};

struct SettingsState {
  std::unique_ptr<NotePanel> settings;
  std::unique_ptr<WebView> settingsWeb;
  std::string settingsMode;
  std::optional<LocalEvent> settingsMouseDown;
};

struct TrayState {
  std::unique_ptr<NotePanel> trayPanel;
  std::unique_ptr<WebView> trayWeb;
  Owned<StatusItem> status;
  std::optional<bool> statusSymbolPinned;
};

struct FloatState {
  std::map<std::string, Owned<FloatSession>> floats;
};

struct ShortcutState {
  Owned<HotKeys> hotkeys;
  // The JSON form of each ShortcutChange ("target", "requested", "replacement").
  nlohmann::json shortcutChanges = nlohmann::json::array();
  bool recordingShortcut = false;
  Owned<ShortcutRecording> shortcutRecording;
  bool collectingText = false;
};

struct NotesState {
  std::optional<std::filesystem::path> uiRoot;
  std::unique_ptr<SessionStore> store;
  std::unique_ptr<PreferencesStore> preferences;
  Owned<ClipboardIntake> clipboardIntake;
  // Note file -> thumbnail data URI.
  std::map<std::filesystem::path, std::string> previews;
  std::optional<std::filesystem::path> restoredHandoff;
};

struct TextState {
  MenuCopy menuCopy;
  std::string locale = "en";
  const std::vector<std::string>& locales = supportedLocales();
  std::string appearance = "glass";
};

struct BridgeState {
  std::set<WebView::Identity> readyViews;
  std::map<WebView::Identity, std::set<std::string>> sentItems;
  std::optional<std::string> lastError;
};

// The one application delegate: owns every window, web view, store, service, timer and
// monitor for the life of the process. Main thread only.
class AppDelegate {
 public:
  AppDelegate(Application& application, std::vector<std::string> words);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;
  ~AppDelegate();

  // Start-up and shut-down.
  void applicationDidFinishLaunching();
  void applicationWillTerminate();
  void fatal(const std::exception& error);

  // Command line.
  std::optional<std::string> argument(const std::string& name) const;

  // Bridge.
  std::unique_ptr<WebView> makeWebView(const std::string& mode);
  void send(const nlohmann::json& message, WebView* view);
  void error(const std::exception& error);
  std::vector<WebView*> allViews() const;
  void receiveMessage(WebView& sender, const nlohmann::json& body, bool mainFrame);
  void webContentProcessDidTerminate(WebView& view);
  // The note id of the floating note whose view this is.
  std::optional<std::string> floatID(const WebView& view) const;
  // Ends the application through its shut-down steps.
  void terminate();

  // State push and preferences.
  void state(bool focus);
  void sendPreferences(WebView* view);

  // Texts.
  std::string label(std::string_view english, std::string_view chinese) const;
  std::string localizedError(const std::exception& error) const;

  // Resources and identities.
  static std::string currentVersion();
  static std::string displayID(const std::optional<Screen>& screen);
  static std::optional<std::filesystem::path> brandIcon();

  // State push and arrival.
  void arrived();

  // The note fan.
  void sizePanel();
  void collapse();
  bool keepOpenAtPointer();
  void pinNotes();
  void chooseScreenIfHidden();

  // Pointer tracking and edge hover.
  std::optional<Screen> activeScreen() const;
  std::optional<Screen> screenAtPointer() const;
  void handleGlobalEvent(EventKind kind);
  bool handleLocalEvent(const LocalEvent& event);  // true: swallowed
  void pointerMoved(const LocalEvent& event);
  void cancelArming();
  bool canReveal(const Screen& screen);
  void updatePointerHitTest(Point point);
  void updatePointerFeedback(Point point);
  void updateTrayPointer(Point point);
  // Opens our X connection and reads the drag pasteboard's count to start from.
  void openPointerSources();
  // Shortcut recording takes key events of the settings window first; true: consumed.
  bool recordShortcutEvent(const LocalEvent& event);

  // Card surfaces.
  void updateMaterials(const nlohmann::json& surfaces);

  // Operations of later work that the message receiver and the fan already call; they do
  // nothing yet.
  void armDropTarget(const Screen& screen);
  void disarmDropTarget();
  void closeTray();
  void openFloat(const std::string& id);
  void closeFloat(const std::string& id);
  void moveFloat(const std::string& id);
  void resizeFloat(const std::string& id, double delta);
  void setFloatOpacity(const std::string& id, double opacity);
  void loadFullPreview(const InboxItem& item, WebView* view);
  void copy(const InboxItem& item);
  void copyText(const std::string& text);
  void beginDrag(const InboxItem& item);
  void beginTextDrag(const std::string& text);
  void recognizeText(const InboxItem& item, WebView* sender);
  void checkUpdates(WebView* sender);
  void openExternalURL(const std::string& url);
  void pinSelection(const std::string& text);
  void savePreferences(const AppPreferences& prefs, EditingShortcut editing);
  void beginShortcutRecording(WebView* sender);
  void finishShortcutRecording(bool cancelled);
  void minimizePreferences();
  void resizeSettings(double height);
  void moveSettingsWindow();
  void closeSettings();

  // Operations of later work, called from start-up and shut-down; they do nothing yet.
  void setActivationPolicy(ActivationPolicy policy);
  void applicationShouldHandleReopen();
  std::string preview(const std::filesystem::path& file);
  bool reducedMotion() const;
  void restoreUpdateHandoff(const std::filesystem::path& appData,
                            const std::optional<std::filesystem::path>& from);
  void setupMenu();
  void writeStartupDiagnostics();
  void startupWatchdog();
  void seed();
  void reveal(bool focus, bool peek);
  void configureClipboardIntake();
  void startPointerObservation();
  void startLocalObservation();
  void resolveShortcutsAtStartup();
  void openSettings(const std::string& mode);
  void collectSelectedText();
  void toggleRailFromShortcut();
  void handleDropHover(bool hovering);
  void handleDroppedPayloads(const std::vector<DroppedPayload>& payloads);
  void updateStatusIndicator();
  void syncFloats();
  void closeAllFloats();
  void sendFloatNote(const std::string& id);
  WebView* floatView(const FloatSession& session) const;
  void scheduleDismiss();
  void willSleep();
  void screenChanged();
  void launchSelfCheck();
  void stopClipboardIntake();
  void stopShortcutRecording();
  void removeEventMonitors();

  TestingState testing;
  FanState fan;
  PointerState pointer;
  DropState drop;
  SurfaceState surfaces;
  SettingsState settings;
  TrayState tray;
  FloatState floats;
  ShortcutState shortcuts;
  NotesState notes;
  TextState texts;
  BridgeState bridge;
  ActivationPolicy activationPolicy = ActivationPolicy::regular;

 private:
  void buildFanPanel();
  // The fan and pointer tracking.
  void hideAfterCollapse();
  void startArming(const Screen& screen);
  void hoverTimerFired(const Screen& screen);
  bool trackDropArming(Point location);  // true: armed, nothing more to do
  void trackEdgeHover(Point location);
  bool pointerOnCard(Point global) const;
  void addObservers();
  void removeObservers();
  std::optional<SenderRole> senderRole(const WebView& view) const;
  void handleReady(WebView& sender, SenderRole role);
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role);

  Application& application_;
  const std::vector<std::string> words_;
  // Delayed work that must not outlive the delegate.
  ScheduledWork diagnosticsWork_;
  std::vector<ScheduledWork> selfCheckLaunches_;
  ScreenChangeSubscription screenChanges_;
  std::unique_ptr<SleepObserver> sleepObserver_;
};

}  // namespace brindlet
