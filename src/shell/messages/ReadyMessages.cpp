#include "ReadyMessages.h"

#include "ApplicationSteps.h"
#include "Bridge.h"
#include "BridgeMessages.h"
#include "Desktop.h"
#include "Floats.h"
#include "PagePush.h"
#include "ShellState.h"
#include "Tray.h"

namespace brindlet {

ReadyMessages::ReadyMessages(Bridge& bridge, const ShellState& state, PagePush& statePush,
                             Floats& floats, Tray& tray, Desktop& desktop, ApplicationSteps& steps)
    : bridge_(bridge),
      state_(state),
      statePush_(statePush),
      floats_(floats),
      tray_(tray),
      desktop_(desktop),
      steps_(steps) {}

void ReadyMessages::perform(const AcceptedMessage&, WebView& sender, SenderRole role) {
  if (role == SenderRole::popup && &sender == tray_.view()) {
    // The popup's page is kept between openings: it catches up at each, through the tray.
    tray_.popupPageReady();
    return;
  }
  bridge_.markReady(sender);
  if (role == SenderRole::floatNote) {
    if (const auto id = floats_.floatID(sender)) {
      floats_.sendFloatNote(*id);
    }
    return;
  }
  catchUp(sender, role);
}

void ReadyMessages::catchUp(WebView& sender, SenderRole role) {
  statePush_.state(false);
  statePush_.sendPreferences(&sender);
  if (role == SenderRole::popup) {
    // The popup learns at once whether the pointer is already over it.
    tray_.updateTrayPointer(desktop_.mouseLocation());
  }
  if (const auto& error = state_.lastError()) {
    bridge_.send(errorMessage(*error), &sender);
  }
  if (role == SenderRole::fan) {
    steps_.fanPageReady();
  }
}

}  // namespace brindlet
