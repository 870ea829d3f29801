#pragma once

#include "MessageHandler.h"
#include "PageCatchUp.h"

namespace brindlet {

class ApplicationSteps;
class Bridge;
class Desktop;
class Floats;
class PagePush;
class ShellState;
class Tray;

// "ready": the page may now receive messages, and catches up.
class ReadyMessages : public MessageHandler, public PageCatchUp {
 public:
  ReadyMessages(Bridge& bridge, const ShellState& state, PagePush& statePush, Floats& floats,
                Tray& tray, Desktop& desktop, ApplicationSteps& steps);
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;
  // What a page of the fan, settings or popup is sent once it is ready: the state, the
  // preferences, the pointer (the popup) and the last error.
  void catchUp(WebView& sender, SenderRole role) override;

 private:
  Bridge& bridge_;
  const ShellState& state_;
  PagePush& statePush_;
  Floats& floats_;
  Tray& tray_;
  Desktop& desktop_;
  ApplicationSteps& steps_;
};

}  // namespace brindlet
