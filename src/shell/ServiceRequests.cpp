#include "ServiceRequests.h"

#include "Bridge.h"
#include "BridgeMessages.h"
#include "InboxItem.h"
#include "LoginItem.h"
#include "NativeTexts.h"
#include "OcrReply.h"
#include "Presentation.h"
#include "TextRecognition.h"
#include "UpdateChecker.h"
#include "Version.h"

namespace brindlet {

ServiceRequests::ServiceRequests(Bridge& bridge, const Presentation& presentation, bool testing)
    : bridge_(bridge), presentation_(presentation), testing_(testing) {}

// The recognition's worker is joined before the bridge goes, so no completion outlives it.
ServiceRequests::~ServiceRequests() = default;

void ServiceRequests::recognizeText(const InboxItem& item, WebView* sender) {
  if (!recognition_) {
    recognition_ = std::make_unique<TextRecognition>();
  }
  const WebView::Identity identity = sender->identity();
  recognition_->recognize(
      item.fileURL, [this, identity, sender, id = item.id](TextRecognition::Result result) {
        // A view that closed or reloaded meanwhile hears nothing.
        if (!bridge_.isReady(identity)) {
          return;
        }
        const auto reply = ocrReply(!result.succeeded(), result.text);
        std::optional<std::string> error;
        if (reply.error) {
          error = presentation_.label(reply.error->english, reply.error->chinese);
        }
        bridge_.send(ocrResultMessage(id, reply.text, error), sender);
      });
}

void ServiceRequests::checkUpdates(WebView* sender) {
  if (testing_) {
    bridge_.send(
        updateStatusMessage({"upToDate", currentVersion(), "v" + currentVersion(), {}, {}}),
        sender);
    return;
  }
  const WebView::Identity identity = sender->identity();
  UpdateChecker::check(currentVersion(), [this, identity, sender](UpdateChecker::Outcome outcome) {
    if (!bridge_.isReady(identity)) {
      return;
    }
    UpdateStatus status{outcome.status, outcome.currentVersion, outcome.latestVersion,
                        outcome.releaseUrl, outcome.message};
    if (status.status == "error") {
      status.message =
          presentation_.label(texts::updateFailed.english, texts::updateFailed.chinese);
    }
    bridge_.send(updateStatusMessage(status), sender);
  });
}

void ServiceRequests::openExternalURL(const std::string& url) {
  if (testing_) {
    return;
  }
  UpdateChecker::openExternalURL(url);
}

void ServiceRequests::applyLaunchAtLogin(bool enabled) {
  if (testing_) {
    return;
  }
  if (!loginItem_) {
    loginItem_ = std::make_unique<LoginItem>();
  }
  if (const auto failure = loginItem_->apply(enabled)) {
    bridge_.error(*failure);
  }
}

}  // namespace brindlet
