/*
 * Wires the running shell together: one initialiser list builds every concern and page-message
 * handler over the same stores, shared state, bridge and desktop. Concerns reach each other
 * through references, and most changes of shared state pass through narrow writers made from
 * ShellState, such as FanWriter for the fan and DropWriter for the drops. Page messages take the
 * path from the dispatch to one of eleven handlers, which calls the concerns it was given.
 * Tear-down starts in the destructor body, while all members are still alive.
 */
#include "ShellConcerns.h"

#include "PreferencesStore.h"
#include "SessionStore.h"
#include "ShellState.h"

namespace brindlet {

// Members are built in the order the header declares them, whatever the order of this list, so
// keep the two alike. The stores must come first and must not be null, because stores->notes() and
// stores->preferences() are called while later members are being built. A name that appears twice
// in one argument list, as windows does for the fan, fills two separate parameters with the same
// object. The dispatch comes last, after the handlers it refers to, and is therefore destroyed
// before them.
ShellConcerns::ShellConcerns(const ShellSurroundings& around, std::unique_ptr<Stores> openStores)
    : stores(std::move(openStores)),
      fan(around.desktop, ShellState::FanWriter(around.state), around.mode.menusFollowChanges,
          statePush, pointer, windows, drops, surfaces, windows),
      statePush(around.bridge, around.state, fan, stores->notes(), stores->preferences(),
                around.presentation, previews, windows, floats, preferencesEditing),
      previews(statePush),
      pointer(around.desktop, ShellState::ArmingWriter(around.state), fan, fan, fan, around.bridge,
              statePush, windows, drops, windows),
      surfaces(ShellState::CardAreasWriter(around.state), fan, stores->notes(), pointer),
      arrival(stores->notes(), previews, fan),
      drops(around.desktop, ShellState::DropWriter(around.state), fan, fan, fan, around.bridge,
            stores->notes(), previews, arrival, pointer),
      tray(around.bridge, around.presentation, around.desktop, ShellState::TrayWriter(around.state),
           stores->preferences(), fan, pointer, menuActions, applicationMenu, readyMessages),
      settings(around.bridge, around.desktop, around.presentation, around.state,
               around.mode.reportsSettingsMoves, fan, pointer, preferencesEditing),
      transfer(around.bridge, fan, fan, ShellState::DragWriter(around.state), pointer, clipboard,
               previews),
      floats(around.bridge, fan, fan, stores->notes(), around.state, previews, transfer,
             around.desktop, pointer),
      preferencesEditing(around.bridge, stores->preferences(),
                         ShellState::RecordingWriter(around.state), around.mode.menusFollowChanges,
                         statePush, fan, windows, windows, clipboard, textCollection, around.steps),
      windows({.fan = fan,
               .tray = tray,
               .surfaces = surfaces,
               .floats = floats,
               .settings = settings,
               .preferencesEditing = preferencesEditing,
               .bridge = around.bridge}),
      menuActions(preferencesEditing, around.bridge, stores->preferences(), around.state,
                  around.presentation, fan, windows, windows, around.steps),
      applicationMenu(menuActions, around.presentation),
      services(around.bridge, around.presentation, around.mode.reachesOutside),
      textCollection(stores->notes(), fan, fan, arrival, around.bridge, around.presentation,
                     clipboard),
      clipboard(around.desktop, fan, stores->notes(), stores->preferences(), previews, arrival,
                around.bridge, around.mode.privatePasteboard),
      readyMessages(around.bridge, around.state, statePush, floats, tray, around.desktop,
                    around.steps),
      fanMessages(fan, statePush),
      noteMessages(stores->notes(), fan, statePush, arrival, around.bridge, previews, floats),
      transferMessages(stores->notes(), fan, fan, transfer, clipboard, around.bridge),
      floatMessages(fan, floats, statePush),
      surfaceMessages(surfaces),
      interfaceMessages(around.presentation, statePush, tray, settings,
                        around.mode.keepsInterfaceChoices, around.mode.menusFollowChanges),
      serviceMessages(stores->notes(), fan, services, textCollection),
      settingsMessages(settings, tray),
      trayMessages(tray, around.steps),
      preferenceMessages(preferencesEditing),
      dispatch(around.bridge, around.presentation, around.state,
               {.readiness = readyMessages,
                .fan = fanMessages,
                .notes = noteMessages,
                .transfer = transferMessages,
                .floats = floatMessages,
                .surfaces = surfaceMessages,
                .interface = interfaceMessages,
                .services = serviceMessages,
                .settings = settingsMessages,
                .tray = trayMessages,
                .preferences = preferenceMessages}) {}

// Panels do not own their web views: detach them before the views go.
ShellConcerns::~ShellConcerns() {
  // stopConcerns closes the same three owners during an orderly quit, so these can be second calls
  // and close() has to accept being repeated. They also cover a shell destroyed without those
  // steps.
  fan.close();
  settings.close();
  tray.close();
}

}  // namespace brindlet
