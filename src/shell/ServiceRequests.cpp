/*
 * Passes requests to the desktop services and sends the answers back through the bridge. The two
 * that finish later, text recognition and the update check, note the asking view with askerOf()
 * and test it with stillAsking() before they answer, so a result for a page that is gone is
 * dropped without a word. The recogniser, the link opener and the login item are each made by the
 * first request that needs them.
 */
#include "ServiceRequests.h"

#include "Bridge.h"
#include "BridgeMessages.h"
#include "InboxItem.h"
#include "LinkOpener.h"
#include "LoginItem.h"
#include "NativeTexts.h"
#include "OcrReply.h"
#include "Presentation.h"
#include "TextRecognition.h"
#include "UpdateChecker.h"
#include "Version.h"

namespace brindlet {

ServiceRequests::ServiceRequests(Bridge& bridge, const Presentation& presentation,
                                 bool reachesOutside)
    : bridge_(bridge), presentation_(presentation), reachesOutside_(reachesOutside) {}

// The recognition's worker is joined before the bridge goes, so no completion outlives it.
ServiceRequests::~ServiceRequests() = default;

ServiceRequests::Asker ServiceRequests::askerOf(WebView& view) const {
  return Asker{&view, bridge_.readiness(view.identity())};
}

// By the view's "ready", not its address: a view closed meanwhile and a new one made at the same
// address, or the same view reloaded, is not the page that asked.
bool ServiceRequests::stillAsking(const Asker& asker) const {
  // A readiness of 0 never matches, even against another 0. A page that asked at 3 and has since
  // reloaded to 4 gets no answer.
  return asker.readiness != 0 && bridge_.readiness(asker.view) == asker.readiness;
}

void ServiceRequests::recognizeText(const InboxItem& item, WebView* sender) {
  if (!recognition_) {
    recognition_ = std::make_unique<TextRecognition>();
  }
  // The id is copied, as item is only a reference and may be gone when the result arrives. The
  // sender must not be null.
  recognition_->recognize(
      item.fileURL, [this, asker = askerOf(*sender), id = item.id](TextRecognition::Result result) {
        if (!stillAsking(asker)) {
          return;
        }
        const auto reply = ocrReply(!result.succeeded(), result.text);
        std::optional<std::string> error;
        if (reply.error) {
          error = presentation_.label(reply.error->english, reply.error->chinese);
        }
        bridge_.send(ocrResultMessage(id, reply.text, error), asker.view);
      });
}

void ServiceRequests::checkUpdates(WebView* sender) {
  if (!reachesOutside_) {
    // Answered within the call, so there is no asker to test. The running version serves as the
    // latest too: 1.2.0 is reported with v1.2.0.
    bridge_.send(
        updateStatusMessage({"upToDate", currentVersion(), "v" + currentVersion(), {}, {}}),
        sender);
    return;
  }
  UpdateChecker::check(
      currentVersion(), [this, asker = askerOf(*sender)](UpdateChecker::Outcome outcome) {
        if (!stillAsking(asker)) {
          return;
        }
        UpdateStatus status{outcome.status, outcome.currentVersion, outcome.latestVersion,
                            outcome.releaseUrl, outcome.message};
        // The checker's own message gives way to a label from the presentation; other outcomes
        // keep theirs.
        if (status.status == "error") {
          status.message =
              presentation_.label(texts::updateFailed.english, texts::updateFailed.chinese);
        }
        bridge_.send(updateStatusMessage(status), asker.view);
      });
}

void ServiceRequests::openExternalURL(const std::string& url) {
  if (!reachesOutside_) {
    return;
  }
  if (!links_) {
    links_ = std::make_unique<LinkOpener>();
  }
  links_->open(url);
}

void ServiceRequests::applyLaunchAtLogin(bool enabled) {
  if (!reachesOutside_) {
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
