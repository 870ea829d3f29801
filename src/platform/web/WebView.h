#pragma once

// One web view over WebKitWebView with our bridge: the page posts with
// window.webkit.messageHandlers.brindlet.postMessage(body); we call window.brindletReceive.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Geometry.h"

namespace brindlet {

class WebView {
 public:
  // Identity for readiness bookkeeping: the view's address, stable for its whole life.
  using Identity = const WebView*;

  using MessageHandler = std::function<void(const nlohmann::json& body, bool mainFrame)>;
  using NavigationPredicate = std::function<bool(const std::string& uri)>;
  using ScriptResult =
      std::function<void(std::optional<nlohmann::json> value, const std::string& error)>;
  using SnapshotResult =
      std::function<void(std::optional<std::vector<std::uint8_t>> png, const std::string& error)>;

  // How the page is drawn. Accelerated compositing gives the page its own GL context and layer
  // buffers in the web process; a small page without animations draws as well without them.
  enum class Compositing { accelerated, off };

  // `related` (optional) shares its web process with the new view.
  explicit WebView(const WebView* related = nullptr,
                   Compositing compositing = Compositing::accelerated);
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;
  ~WebView();

  Identity identity() const { return this; }

  // A message posted by the page; mainFrame is false for posts from sub-frames.
  void setOnMessage(MessageHandler handler);
  // The web content process ended (crash or terminateWebProcess).
  void setOnWebProcessTerminated(std::function<void()> handler);
  // Keyboard input of its window goes to the page.
  void makeFirstResponder();
  // Pointer moves over the view, in page coordinates (points from its top-left corner), and
  // nullopt when the pointer leaves it. Also while another application has the focus.
  void setOnPointerMoved(std::function<void(std::optional<Point> pagePoint)> handler);
  bool hasPointerMovedHandler() const;
  // Tells the pointer handler, as the view does itself (nullopt: the pointer left the view).
  void reportPointer(std::optional<Point> pagePoint);
  // Asked for every navigation; false cancels it. Without a predicate nothing is allowed.
  void setNavigationPredicate(NavigationPredicate allow);

  void loadFileURI(const std::string& uri);
  void reload();
  std::string uri() const;
  // Runs `done` once the page has finished loading: at once when it has, else when its load
  // ends. Not called after destruction.
  void whenLoaded(std::function<void()> done);
  // Runs `done` once the page has drawn what it holds now: after its next two animation frames
  // (the first paints the changes, the second starts only after that paint). A page that is not
  // shown draws no frames. Not called after destruction.
  void afterNextPaint(std::function<void()> done);

  // window.brindletReceive(message) in the page world; the message travels as a JSON string
  // argument, never as script text. Fire and forget. Messages reach the page in the order they
  // are sent; a long one (in pieces) on a task after the call that completes it.
  void callReceive(const nlohmann::json& message);
  // The same with the message as JSON text already (valid UTF-8, as the serialiser writes it).
  void callReceiveText(std::string message);
  // Evaluates a script in the page world; the callback gets its value as JSON (undefined
  // becomes null) or, on failure, nullopt and the error text. Not called after destruction.
  void evaluateScript(const std::string& script, ScriptResult done);
  // The visible content as PNG with alpha. Not called after destruction.
  void snapshotPNG(SnapshotResult done);

  // Stops delivering page messages (the handler is unregistered from the page).
  void unregisterMessageHandler();
  // Kills the web content process; onWebProcessTerminated follows. For tests.
  void terminateWebProcess();

 private:
  // The toolkit side (WebViewInternals.h) reaches the implementation through this.
  friend class WebViewAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
