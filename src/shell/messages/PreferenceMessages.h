/*
 * Hands preference saves and shortcut recording to one editing object, held by reference, which
 * must therefore outlive the handler.
 */
#pragma once

#include "MessageHandler.h"

namespace brindlet {

class PreferencesEditing;

// Saving preferences and recording shortcuts.
class PreferenceMessages : public MessageHandler {
 public:
  explicit PreferenceMessages(PreferencesEditing& editing) : editing_(editing) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  PreferencesEditing& editing_;
};

}  // namespace brindlet
