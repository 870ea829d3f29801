#include "AppDelegate.h"
#include "BridgeMessages.h"
#include "NavigationLock.h"
#include "PageAddress.h"

namespace brindlet {

std::unique_ptr<WebView> AppDelegate::makeWebView(const std::string& mode) {
  auto view = std::make_unique<WebView>();
  WebView* raw = view.get();
  // The delegate owns every view, so these callbacks never outlive it.
  view->setOnMessage([this, raw](const nlohmann::json& body, bool mainFrame) {
    receiveMessage(*raw, body, mainFrame);
  });
  view->setNavigationPredicate(
      [root = *notes.uiRoot](const std::string& uri) { return isNavigationAllowed(uri, root); });
  view->setOnWebProcessTerminated([this, raw] { webContentProcessDidTerminate(*raw); });
  view->loadFileURI(pageAddress(*notes.uiRoot, mode));
  return view;
}

void AppDelegate::send(const nlohmann::json& message, WebView* view) {
  // Not ready: dropped, never queued; the page catches up on its next "ready".
  if (view == nullptr || !bridge.readyViews.contains(view->identity())) {
    return;
  }
  view->callReceive(message);
}

void AppDelegate::error(const std::exception& error) {
  const auto text = localizedError(error);
  bridge.lastError = text;
  for (auto* view : allViews()) {
    send(errorMessage(text), view);
  }
}

std::vector<WebView*> AppDelegate::allViews() const {
  std::vector<WebView*> views;
  for (auto* view : {fan.web.get(), settings.settingsWeb.get(), tray.trayWeb.get()}) {
    if (view != nullptr) {
      views.push_back(view);
    }
  }
  return views;
}

void AppDelegate::webContentProcessDidTerminate(WebView& view) {
  bridge.readyViews.erase(view.identity());
  bridge.sentItems.erase(view.identity());
  view.reload();
}

}  // namespace brindlet
