#pragma once

// What the pages ask of the desktop services: text recognition, the update check, outside
// links, and collected selections.

#include <string>

namespace brindlet {

class Bridge;
class WebView;
struct InboxItem;

class ServiceRequests {
 public:
  ServiceRequests(Bridge& bridge, bool testing);

  void recognizeText(const InboxItem& item, WebView* sender);
  // In testing mode the answer is fixed: the self-checks must not reach the network.
  void checkUpdates(WebView* sender);
  // Never in testing mode.
  void openExternalURL(const std::string& url);
  void collectSelectedText();
  void pinSelection(const std::string& text);

 private:
  Bridge& bridge_;
  const bool testing_;
};

}  // namespace brindlet
