/*
 * Routes messages between the shell and its web pages. makeWebView() wires a view's callbacks to
 * the bridge and attach() records its role; from then on its main-frame posts reach onPost_
 * together with that role. Nothing goes out to a view until markReady() has recorded it. The
 * bookkeeping is keyed by the view's identity and views_ holds plain pointers, so detach() has to
 * run before an attached view is destroyed.
 */
#include "Bridge.h"

#include "BridgeMessages.h"
#include "NavigationLock.h"
#include "PageAddress.h"
#include "Presentation.h"
#include "ShellState.h"

namespace brindlet {

Bridge::Bridge(std::filesystem::path interfaceRoot, const Presentation& presentation,
               ShellState::ErrorWriter state, PostHandler onPost)
    : presentation_(presentation),
      state_(state.state()),
      write_(state),
      interfaceRoot_(std::move(interfaceRoot)),
      onPost_(std::move(onPost)) {}

std::unique_ptr<WebView> Bridge::makeWebView(const std::string& mode, const WebView* related) {
  // Up to eight floats share one web process: composited, each would keep a GL context and
  // its layers' buffers there, tens of megabytes for a still picture.
  const auto compositing =
      mode == "float" ? WebView::Compositing::off : WebView::Compositing::accelerated;
  auto view = std::make_unique<WebView>(related, compositing);
  // The callbacks need the view's own address, which stays the same when the caller moves the
  // returned pointer elsewhere.
  WebView* raw = view.get();
  // The views' owners outlive their callbacks, and the bridge outlives the views.
  view->setOnMessage([this, raw](const nlohmann::json& body, bool mainFrame) {
    receiveMessage(*raw, body, mainFrame);
  });
  view->setNavigationPredicate(
      [root = interfaceRoot_](const std::string& uri) { return isNavigationAllowed(uri, root); });
  view->setOnWebProcessTerminated([this, raw] { webContentProcessDidTerminate(*raw); });
  view->loadFileURI(pageAddress(interfaceRoot_, mode));
  return view;
}

void Bridge::attach(WebView& view, SenderRole role) {
  views_[view.identity()] = {&view, role};
}

void Bridge::detach(const WebView& view) {
  views_.erase(view.identity());
  readyViews_.erase(view.identity());
  sentItems_.erase(view.identity());
}

std::optional<SenderRole> Bridge::senderRole(const WebView& view) const {
  const auto found = views_.find(view.identity());
  return found == views_.end() ? std::nullopt : std::optional<SenderRole>(found->second.second);
}

std::vector<WebView*> Bridge::allViews() const {
  std::vector<WebView*> views;
  // One pass per role gives the promised order, since views_ itself is sorted by identity.
  // Attached floats are left out, so error() does not message them.
  for (auto role : {SenderRole::fan, SenderRole::settings, SenderRole::popup}) {
    for (const auto& [identity, entry] : views_) {
      if (entry.second == role) {
        views.push_back(entry.first);
      }
    }
  }
  return views;
}

void Bridge::send(const nlohmann::json& message, WebView* view) {
  if (view == nullptr || !readyViews_.contains(view->identity())) {
    return;
  }
  view->callReceive(message);
}

void Bridge::sendText(std::string message, WebView* view) {
  if (view == nullptr || !readyViews_.contains(view->identity())) {
    return;
  }
  view->callReceiveText(std::move(message));
}

void Bridge::error(const std::exception& error) {
  const auto text = presentation_.localizedError(error);
  // Kept before the sends: a page that is not ready misses the message, and the stored text is
  // what remains for it.
  write_.setLastError(text);
  for (auto* view : allViews()) {
    send(errorMessage(text), view);
  }
}

void Bridge::clearLastError() {
  write_.setLastError(std::nullopt);
}

void Bridge::markReady(const WebView& view) {
  // The serial counts up across all views and starts at 1, leaving 0 for "not ready". If a view
  // became ready as 3, reloads and reports again as 4, a completion that noted 3 can tell its page
  // is gone.
  readyViews_[view.identity()] = ++readySerial_;
  sentItems_[view.identity()] = {};
}

const std::set<std::string>& Bridge::sentItems(const WebView& view) const {
  // A shared empty set lets the method return a reference even for a view with no entry, without
  // adding one.
  static const std::set<std::string> none;
  const auto found = sentItems_.find(view.identity());
  return found == sentItems_.end() ? none : found->second;
}

void Bridge::setSentItems(const WebView& view, std::set<std::string> ids) {
  sentItems_[view.identity()] = std::move(ids);
}

void Bridge::forgetSentItem(const std::string& id) {
  for (auto& [view, sent] : sentItems_) {
    sent.erase(id);
  }
}

// Anything from a sub-frame or an unknown view is dropped without a reply.
void Bridge::receiveMessage(WebView& sender, const nlohmann::json& body, bool mainFrame) {
  if (!mainFrame) {
    return;
  }
  const auto role = senderRole(sender);
  if (!role) {
    return;
  }
  onPost_(sender, *role, body);
}

void Bridge::webContentProcessDidTerminate(WebView& view) {
  // Readiness goes before the reload, so sends are dropped until the new page reports. The entry
  // in views_ stays: the reloaded page's posts still need a known role.
  readyViews_.erase(view.identity());
  sentItems_.erase(view.identity());
  view.reload();
}

void Bridge::unregisterMessageHandlers() {
  for (auto& [identity, entry] : views_) {
    if (entry.second != SenderRole::popup) {
      entry.first->unregisterMessageHandler();
    }
  }
}

}  // namespace brindlet
