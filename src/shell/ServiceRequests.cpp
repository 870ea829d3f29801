#include "ServiceRequests.h"

#include "Bridge.h"
#include "BridgeMessages.h"
#include "Version.h"

namespace brindlet {

ServiceRequests::ServiceRequests(Bridge& bridge, bool testing)
    : bridge_(bridge), testing_(testing) {}

void ServiceRequests::checkUpdates(WebView* sender) {
  if (testing_) {
    bridge_.send(
        updateStatusMessage({"upToDate", currentVersion(), "v" + currentVersion(), {}, {}}),
        sender);
  }
}

void ServiceRequests::openExternalURL(const std::string&) {
  if (testing_) {
    return;
  }
}

// Recognition and selection capture arrive with the desktop services.
void ServiceRequests::recognizeText(const InboxItem&, WebView*) {}
void ServiceRequests::collectSelectedText() {}
void ServiceRequests::pinSelection(const std::string&) {}

}  // namespace brindlet
