#pragma once

// Both halves of the message bridge: the web views' pages, which of them are ready, which
// notes each has been sent, messages to them, errors, and the posts coming back.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MessageAcceptance.h"
#include "ShellState.h"
#include "WebView.h"

namespace brindlet {

class Presentation;

class Bridge {
 public:
  // A post from a known view's main frame.
  using PostHandler =
      std::function<void(WebView& sender, SenderRole role, const nlohmann::json& body)>;

  // Every view it makes loads its page from `interfaceRoot` and is locked to it; every post
  // from a known view's main frame goes to `onPost`.
  Bridge(std::filesystem::path interfaceRoot, const Presentation& presentation,
         ShellState::ErrorWriter state, PostHandler onPost);

  const std::filesystem::path& interfaceRoot() const { return interfaceRoot_; }

  // A view of the interface in `mode`, locked to the interface root; `related` shares its web
  // process. The caller owns it and attaches it under its role.
  std::unique_ptr<WebView> makeWebView(const std::string& mode, const WebView* related = nullptr);
  void attach(WebView& view, SenderRole role);
  // The view goes away: its readiness and bookkeeping go with it.
  void detach(const WebView& view);
  std::optional<SenderRole> senderRole(const WebView& view) const;
  // The fan, settings and popup views that exist, in that order.
  std::vector<WebView*> allViews() const;

  // Dropped, never queued, when the view is not ready: the page catches up on its "ready".
  void send(const nlohmann::json& message, WebView* view);
  // A message that is JSON text already (see BridgeMessages.h).
  void sendText(std::string message, WebView* view);
  // Reports a thrown error once to every ready page and keeps it for pages that become ready.
  void error(const std::exception& error);
  void clearLastError();

  bool isReady(const WebView& view) const { return readyViews_.contains(view.identity()); }
  // For completions that may outlive the view: a view that went away is no longer ready.
  bool isReady(WebView::Identity identity) const { return readyViews_.contains(identity); }
  // Which "ready" of the view is current (0: not ready). A view that reloaded or went away
  // since an earlier reading answers differently; the view itself is never touched.
  std::uint64_t readiness(WebView::Identity view) const {
    const auto found = readyViews_.find(view);
    return found == readyViews_.end() ? 0 : found->second;
  }
  std::size_t readyCount() const { return readyViews_.size(); }
  // The view posted "ready": it has been sent no note yet.
  void markReady(const WebView& view);
  const std::set<std::string>& sentItems(const WebView& view) const;
  bool hasSentItems(const WebView& view) const { return sentItems_.contains(view.identity()); }
  void setSentItems(const WebView& view, std::set<std::string> ids);
  // The note changed: every view gets its contents again at the next push.
  void forgetSentItem(const std::string& id);

  void receiveMessage(WebView& sender, const nlohmann::json& body, bool mainFrame);
  // Forgets the view and reloads it; it posts "ready" again.
  void webContentProcessDidTerminate(WebView& view);
  void unregisterMessageHandlers();

 private:
  const Presentation& presentation_;
  const ShellState& state_;
  ShellState::ErrorWriter write_;
  const std::filesystem::path interfaceRoot_;
  const PostHandler onPost_;
  std::map<WebView::Identity, std::pair<WebView*, SenderRole>> views_;
  std::map<WebView::Identity, std::uint64_t> readyViews_;
  std::uint64_t readySerial_ = 0;
  std::map<WebView::Identity, std::set<std::string>> sentItems_;
};

}  // namespace brindlet
