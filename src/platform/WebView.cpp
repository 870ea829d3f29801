/*
 * Implements WebView with empty bodies: handlers, scripts and snapshot requests are ignored and
 * nothing is loaded. The ScriptResult and SnapshotResult arguments go unused, uri() is empty and
 * widget() is null, so callers must not wait for an answer.
 */
#include "WebView.h"

namespace brindlet {

struct WebView::Impl {};

WebView::WebView(const WebView*) : impl_(std::make_unique<Impl>()) {}
WebView::~WebView() = default;
void WebView::setOnMessage(MessageHandler) {}
void WebView::setOnWebProcessTerminated(std::function<void()>) {}
void WebView::setNavigationPredicate(NavigationPredicate) {}
void WebView::loadFileURI(const std::string&) {}
void WebView::reload() {}
std::string WebView::uri() const {
  return {};
}
void WebView::callReceive(const nlohmann::json&) {}
void WebView::evaluateScript(const std::string&, ScriptResult) {}
void WebView::snapshotPNG(SnapshotResult) {}
void WebView::unregisterMessageHandler() {}
void WebView::terminateWebProcess() {}
GtkWidget* WebView::widget() const {
  return nullptr;
}

}  // namespace brindlet
