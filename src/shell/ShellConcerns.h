#pragma once

// The concerns of the running shell and their page-message handlers, built once the stores are
// open, so every concern holds the stores it uses from its first moment to its last.

#include <memory>

#include "ApplicationMenu.h"
#include "Arrival.h"
#include "CardSurfaces.h"
#include "ClipboardNotes.h"
#include "Drops.h"
#include "Fan.h"
#include "Floats.h"
#include "MenuActions.h"
#include "NoteTransfer.h"
#include "PointerTracking.h"
#include "PreferencesEditing.h"
#include "PreviewCache.h"
#include "RunMode.h"
#include "ServiceRequests.h"
#include "SettingsWindow.h"
#include "ShellWindows.h"
#include "StatePush.h"
#include "Stores.h"
#include "TextCollection.h"
#include "Tray.h"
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

class ApplicationSteps;
class Bridge;
class Desktop;
class Presentation;
class ShellState;

// What the concerns are given from outside: the delegate's own parts.
struct ShellSurroundings {
  // What the concerns read of the desktop: the system's, or a self-check's view of it.
  Desktop& desktop;
  ShellState& state;
  Presentation& presentation;
  Bridge& bridge;
  ApplicationSteps& steps;
  // What this run does differently; each concern is given its own part of it.
  const RunMode& mode;
};

struct ShellConcerns {
  ShellConcerns(const ShellSurroundings& around, std::unique_ptr<Stores> openStores);
  ShellConcerns(const ShellConcerns&) = delete;
  ShellConcerns& operator=(const ShellConcerns&) = delete;
  ~ShellConcerns();

  // Each concern is given its neighbours once, in the constructor's initialiser list, as
  // references; its constructor only stores them and never calls them. So a neighbour may be a
  // member declared later (the fan, the state push and the windows need each other), reached
  // through the interface it implements. Members are declared so that each is built after what
  // it uses during its construction, and destroyed the other way round; the thumbnail cache
  // comes after the state push it pushes through, so it goes first, with its worker and its
  // pending push. Who implements which interface: Fan is FanControl, FanArming and FanViews,
  // PointerTracking PointerControl, StatePush PagePush, Drops DropTargetControl, CardSurfaces
  // MaterialsControl, Floats FloatsControl, ShellWindows TrayControl, SettingsWindowControl,
  // WindowEvents and ShellViews, PreferencesEditing ShortcutEditing, ClipboardNotes
  // ClipboardControl, TextCollection TextCollecting, MenuActions MenuChoices, ApplicationMenu
  // MainMenuControl, ReadyMessages PageCatchUp, and the delegate ApplicationSteps.
  const std::unique_ptr<Stores> stores;
  Fan fan;
  StatePush statePush;
  PreviewCache previews;
  PointerTracking pointer;
  CardSurfaces surfaces;
  Arrival arrival;
  Drops drops;
  Tray tray;
  SettingsWindow settings;
  NoteTransfer transfer;
  Floats floats;
  PreferencesEditing preferencesEditing;
  ShellWindows windows;
  MenuActions menuActions;
  ApplicationMenu applicationMenu;
  ServiceRequests services;
  TextCollection textCollection;
  ClipboardNotes clipboard;

  ReadyMessages readyMessages;
  FanMessages fanMessages;
  NoteMessages noteMessages;
  TransferMessages transferMessages;
  FloatMessages floatMessages;
  SurfaceMessages surfaceMessages;
  InterfaceMessages interfaceMessages;
  ServiceMessages serviceMessages;
  SettingsMessages settingsMessages;
  TrayMessages trayMessages;
  PreferenceMessages preferenceMessages;
  MessageDispatch dispatch;
};

}  // namespace brindlet
