/*
 * Declares the handler that edits the note store for the pages and passes the consequences on to
 * its other collaborators. It keeps them all by reference and creates none, so each must outlive
 * it.
 */
#pragma once

#include "MessageHandler.h"

namespace brindlet {

class Arrival;
class Bridge;
class FanControl;
class Floats;
class PagePush;
class PreviewCache;
class SessionStore;

// Creating, editing, removing and clearing notes.
class NoteMessages : public MessageHandler {
 public:
  NoteMessages(SessionStore& notes, FanControl& fan, PagePush& statePush, Arrival& arrival,
               Bridge& bridge, PreviewCache& previews, Floats& floats)
      : notes_(notes),
        fan_(fan),
        statePush_(statePush),
        arrival_(arrival),
        bridge_(bridge),
        previews_(previews),
        floats_(floats) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  // Members are initialised in this order, which the constructor's list follows.
  SessionStore& notes_;
  FanControl& fan_;
  PagePush& statePush_;
  Arrival& arrival_;
  Bridge& bridge_;
  PreviewCache& previews_;
  Floats& floats_;
};

}  // namespace brindlet
