/*
 * Puts one object behind four interfaces, so that a concern can command or read another concern's
 * window without knowing its class. The object holds nothing but references to the owners, and it
 * can be handed out by reference before those owners are built, provided that no call is made
 * until then.
 */
#pragma once

// The tray's and the settings window's commands, the local events our windows take, and
// read-outs of every window: each call goes to the concern that owns the window.

#include "SettingsWindowControl.h"
#include "ShellViews.h"
#include "TrayControl.h"
#include "WindowEvents.h"

namespace brindlet {

// Forward declarations are enough because only references are stored here; the source file
// includes the full classes to call them.
class Bridge;
class CardSurfaces;
class FanViews;
class Floats;
class PreferencesEditing;
class SettingsWindow;
class Tray;

class ShellWindows : public TrayControl,
                     public SettingsWindowControl,
                     public WindowEvents,
                     public ShellViews {
 public:
  // ShellConcerns fills this with designated initialisers, which must follow the order of these
  // fields. A reference cannot be left unset, so a field added here has to be supplied there too.
  struct Owners {
    // Const, like the bridge below, because these two are only read from; the others also take
    // commands or are held by plain reference.
    const FanViews& fan;
    Tray& tray;
    CardSurfaces& surfaces;
    Floats& floats;
    SettingsWindow& settings;
    PreferencesEditing& preferencesEditing;
    const Bridge& bridge;
  };

  explicit ShellWindows(Owners owners) : owners_(owners) {}

  void toggleTray() override;
  void closeTray() override;
  void closeTrayOnOutsidePress() override;
  void updateTrayPointer(Point point) override;
  void updateStatusIndicator() override;
  void setupMenu() override;
  bool settingsOpen() const override;
  void openSettings(const std::string& mode) override;
  void presentSettings() override;
  void closeSettings() override;
  WindowIdentity settingsWindow() const override;
  bool settingsWindowIsKey() const override;
  void fanRaisedWithoutFocus() override;
  void windowMouseEvent(const LocalEvent& event) override;
  bool recordShortcutEvent(const LocalEvent& event) override;

  NotePanel* fanPanel() const override;
  WebView* fanView() const override;
  NotePanel* trayPanel() const override;
  WebView* trayView() const override;
  const StatusItem* statusItem() const override;
  NotePanel* settingsPanel() const override;
  WebView* settingsView() const override;
  std::optional<Rect> settingsFrame() const override;
  std::optional<Rect> settingsScreenVisibleFrame() const override;
  double settingsClipRadius() const override;
  double settingsMaterialMaskRadius() const override;
  std::size_t materialViewCount() const override;
  std::optional<Rect> materialFrame(const std::string& id) const override;
  const FloatSession* floatSession(const std::string& id) const override;
  bool isReady(const WebView& view) const override;

 private:
  // The references cannot be pointed elsewhere later, so every owner must outlive this object's
  // last call.
  Owners owners_;
};

}  // namespace brindlet
