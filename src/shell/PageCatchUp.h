#pragma once

// What a page that became ready is sent (ReadyMessages does it); the status popup's page is sent
// it again at each opening.

#include "MessageAcceptance.h"

namespace brindlet {

class WebView;

class PageCatchUp {
 public:
  virtual ~PageCatchUp() = default;
  // The state, the preferences, the pointer (the popup) and the last error.
  virtual void catchUp(WebView& sender, SenderRole role) = 0;
};

}  // namespace brindlet
