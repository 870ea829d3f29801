#include "WebView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>
#include <utility>

#include "BridgeScripts.h"
#include "GObjectPtr.h"
#include "MainQueue.h"
#include "MessagePieces.h"
#include "PagePostReader.h"
#include "WebViewInternals.h"

namespace brindlet {

struct WebView::Impl {
  GObjectPtr<WebKitUserContentManager> contentManager;
  GObjectPtr<GtkWidget> widget;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  MessageHandler onMessage;
  std::function<void()> onTerminated;
  NavigationPredicate allowNavigation;
  std::function<void(std::optional<Point>)> onPointerMoved;
  bool handlerRegistered = false;
  SignalConnection messageSignal;
  SignalConnection policySignal;
  SignalConnection terminatedSignal;
  SignalConnection dialogSignal;
  SignalConnection fileChooserSignal;
  SignalConnection createSignal;
  SignalConnection motionSignal;
  SignalConnection enterSignal;
  SignalConnection leaveSignal;
  SignalConnection loadSignal;
  std::vector<std::function<void()>> onLoaded;
  // From the request until the load ends: WebKit reports a load only once the web process has
  // begun it, which a busy process (the fan's page still loading) may put off for seconds.
  bool loadAsked = false;
  // What we send the page waits here, in call order, behind a message still going in pieces:
  // one piece a turn, and whatever follows it once it is all sent.
  struct Outgoing {
    std::function<void()> send;
    bool piece = false;
  };
  std::deque<Outgoing> outbox;
  ScheduledWork outboxTurn;
  double messagesInPieces = 0;
  // Last, so it goes first: nothing is handed on to a view being destroyed.
  PagePostReader posts{[this](BridgePost post) { deliver(std::move(post)); }};

  WebKitWebView* view() const { return WEBKIT_WEB_VIEW(widget.get()); }

  void sendInOrder(std::function<void()> send) {
    if (outbox.empty()) {
      send();
      return;
    }
    outbox.push_back({std::move(send), false});
  }

  // Sends what waits up to the second piece; the rest goes on a later turn, after the events and
  // redraws that came in meanwhile.
  void sendWaiting() {
    bool pieceSent = false;
    while (!outbox.empty() && !(pieceSent && outbox.front().piece)) {
      Outgoing next = std::move(outbox.front());
      outbox.pop_front();
      pieceSent = pieceSent || next.piece;
      next.send();
    }
    if (!outbox.empty()) {
      outboxTurn = MainQueue::whenIdle([this] { sendWaiting(); });
    }
  }

  void callFunction(const char* body, std::vector<std::pair<const char*, GVariant*>> arguments) {
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    for (const auto& [name, value] : arguments) {
      g_variant_dict_insert_value(&dict, name, value);
    }
    // Ours to release: this WebKit takes a reference of its own but never sinks a floating one,
    // so a floating argument (and the message text in it) would stay behind after every call.
    const auto argumentsVariant = GVariantPtr::sink(g_variant_dict_end(&dict));
    webkit_web_view_call_async_javascript_function(view(), body, -1, argumentsVariant.get(),
                                                   nullptr, nullptr, cancellable.get(), nullptr,
                                                   nullptr);
  }

  // Handed over without a copy or a second UTF-8 check: the serialiser made it valid, and a
  // message with a thumbnail is a megabyte long. A GVariant string keeps its closing nul.
  static GVariant* stringArgument(std::string text) {
    auto* owned = new std::string(std::move(text));
    const auto bytes = GBytesPtr::adopt(g_bytes_new_with_free_func(
        owned->c_str(), owned->size() + 1,
        [](gpointer data) { delete static_cast<std::string*>(data); }, owned));
    return g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes.get(), TRUE);
  }

  // Each piece is copied out of the message on its own turn, not all of them on the first.
  void sendInPieces(std::string text) {
    const double message = messagesInPieces++;
    const auto whole = std::make_shared<const std::string>(std::move(text));
    const auto pieces = messagePieces(*whole, kLongestMessagePiece);
    const bool waiting = !outbox.empty();
    for (std::size_t index = 0; index < pieces.size(); ++index) {
      outbox.push_back(
          {[this, message, index, count = double(pieces.size()), whole, piece = pieces[index]] {
             callFunction(kReceivePieceFunctionBody,
                          {{"message", g_variant_new_double(message)},
                           {"index", g_variant_new_double(double(index))},
                           {"count", g_variant_new_double(count)},
                           {"piece", stringArgument(std::string(piece))}});
           },
           true});
    }
    if (!waiting) {
      sendWaiting();
    }
  }

  // Every post is answered once it has been handed on (or dropped): the page sends its next
  // large body only then, so WebKit never builds a burst of them in one turn of our main loop.
  static gboolean messageReceived(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    auto post = forwardedPost(value);
    if (post && impl->onMessage) {
      impl->posts.read(
          post->mainFrame, post->length, [body = std::move(post->body)] { return body->text(); },
          std::make_shared<const PostReply>(reply));
    }
    // The reply is held or answered either way (with undefined once its last reference goes);
    // others may still watch the message.
    return FALSE;
  }

  // A reference let go on the thread that took it (the main one), wherever its last holder is:
  // the reader's worker may hold a post's last references.
  template <typename T, void (*kUnref)(T*)>
  class ReleasedOnItsThread {
   public:
    explicit ReleasedOnItsThread(T* ref) : ref_(ref), madeOn_(std::this_thread::get_id()) {}
    ReleasedOnItsThread(const ReleasedOnItsThread&) = delete;
    ReleasedOnItsThread& operator=(const ReleasedOnItsThread&) = delete;
    ~ReleasedOnItsThread() {
      if (std::this_thread::get_id() == madeOn_) {
        kUnref(ref_);
        return;
      }
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          [](gpointer ref) {
            kUnref(static_cast<T*>(ref));
            return G_SOURCE_REMOVE;
          },
          ref_, nullptr);
    }

   protected:
    T* get() const { return ref_; }

   private:
    T* ref_;
    std::thread::id madeOn_;
  };

  static void unrefValue(JSCValue* value) { g_object_unref(value); }

  // A held reply; letting it go answers the page.
  class PostReply
      : public ReleasedOnItsThread<WebKitScriptMessageReply, webkit_script_message_reply_unref> {
   public:
    explicit PostReply(WebKitScriptMessageReply* reply)
        : ReleasedOnItsThread(webkit_script_message_reply_ref(reply)) {}
  };

  // A body string held until it is read, perhaps on the reader's worker: JavaScriptCore locks
  // its own calls, but the wrapper is released on the thread that made it.
  class BodyString : public ReleasedOnItsThread<JSCValue, unrefValue> {
   public:
    explicit BodyString(const GObjectPtr<JSCValue>& value)
        : ReleasedOnItsThread(JSC_VALUE(g_object_ref(value.get()))) {}

    std::string text() const {
      GBytesPtr text = GBytesPtr::adopt(jsc_value_to_string_as_bytes(get()));
      gsize size = 0;
      const auto* bytes = static_cast<const char*>(g_bytes_get_data(text.get(), &size));
      return std::string(bytes ? bytes : "", size);
    }
  };

  struct ForwardedPost {
    bool mainFrame = false;
    std::size_t length = 0;
    std::shared_ptr<const BodyString> body;
  };

  // The forwarder's {mainFrame, body, length} read field by field: the body, which the page
  // chose, is JSON text, measured and parsed only by the reader.
  static std::optional<ForwardedPost> forwardedPost(JSCValue* forwarded) {
    if (!forwarded || !jsc_value_is_object(forwarded)) {
      return std::nullopt;
    }
    auto mainFrame =
        GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(forwarded, "mainFrame"));
    auto body = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(forwarded, "body"));
    auto length = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(forwarded, "length"));
    if (!jsc_value_is_boolean(mainFrame.get()) || !jsc_value_is_string(body.get()) ||
        !jsc_value_is_number(length.get())) {
      return std::nullopt;
    }
    const double units = jsc_value_to_double(length.get());
    return ForwardedPost{static_cast<bool>(jsc_value_to_boolean(mainFrame.get())),
                         units >= 0 && units <= double(kPageMessageLimits.maxBytes)
                             ? std::size_t(units)
                             : kPageMessageLimits.maxBytes,
                         std::make_shared<const BodyString>(body)};
  }

  void deliver(BridgePost post) {
    auto handler = onMessage;  // the handler may destroy this view
    if (handler) {
      handler(post.body, post.mainFrame);
    }
  }

  static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      return FALSE;  // the navigation itself was already allowed
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);  // our pages never open windows
      return TRUE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    auto allow = impl->allowNavigation;
    if (!uri || !allow || !allow(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  // Our pages run without WebKit's own dialogs: each answers at once as a dismissed one would,
  // so a page script never waits on a window we do not show.
  static gboolean answerScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
      case WEBKIT_SCRIPT_DIALOG_ALERT:
        break;  // acknowledged
      case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT:
        break;  // no text set: prompt() returns null, as when cancelled
      case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);  // leave the page
        break;
    }
    return TRUE;
  }

  static gboolean refuseFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
    webkit_file_chooser_request_cancel(request);
    return TRUE;
  }

  static GtkWidget* refuseNewWindow(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
  }

  static void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                   gpointer data) {
    auto handler = static_cast<Impl*>(data)->onTerminated;
    if (handler) {
      handler();
    }
  }

  void reportPointer(std::optional<Point> point) {
    auto handler = onPointerMoved;
    if (handler) {
      handler(point);
    }
  }

  // WebKit sees these events too: we only watch.
  static gboolean pointerMoved(GtkWidget*, GdkEventMotion* event, gpointer data) {
    static_cast<Impl*>(data)->reportPointer(Point{event->x, event->y});
    return FALSE;
  }

  static gboolean pointerEntered(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    static_cast<Impl*>(data)->reportPointer(Point{event->x, event->y});
    return FALSE;
  }

  static gboolean pointerLeft(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    if (event->detail != GDK_NOTIFY_INFERIOR) {
      static_cast<Impl*>(data)->reportPointer(std::nullopt);
    }
    return FALSE;
  }

  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (event != WEBKIT_LOAD_FINISHED) {
      return;
    }
    impl->loadAsked = false;
    for (auto& done : std::exchange(impl->onLoaded, {})) {
      done();
    }
  }

  static std::optional<nlohmann::json> jscValueToJSON(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value)) {
      return nlohmann::json(nullptr);
    }
    GCharPtr text(jsc_value_to_json(value, 0));
    if (!text) {
      return std::nullopt;
    }
    auto parsed = nlohmann::json::parse(text.get(), nullptr, false);
    if (parsed.is_discarded()) {
      return std::nullopt;
    }
    return parsed;
  }
};

WebView::WebView(const WebView* related, Compositing compositing)
    : impl_(std::make_unique<Impl>()) {
  impl_->contentManager =
      GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  WebKitUserContentManager* manager = impl_->contentManager.get();
  for (const BridgeScript& script : bridgeScripts()) {
    WebKitUserScript* userScript =
        script.worldName
            ? webkit_user_script_new_for_world(script.source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               script.worldName, nullptr, nullptr)
            : webkit_user_script_new(script.source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, userScript);
    webkit_user_script_unref(userScript);
  }
  WebKitUserScript* pieceAssembly =
      webkit_user_script_new(kPieceAssemblyScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, pieceAssembly);
  webkit_user_script_unref(pieceAssembly);
  impl_->messageSignal = SignalConnection(
      manager,
      g_signal_connect(
          manager,
          (std::string("script-message-with-reply-received::") + kBridgeHandlerName).c_str(),
          G_CALLBACK(Impl::messageReceived), impl_.get()));
  impl_->handlerRegistered = webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kBridgeHandlerName, kBridgeWorldName);

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  if (compositing == Compositing::off) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  GtkWidget* widget = nullptr;
  if (related) {
    widget =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, "settings",
                                settings.get(), "related-view", related->impl_->view(), nullptr));
  } else {
    widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                     "settings", settings.get(), nullptr));
  }
  impl_->widget = GObjectPtr<GtkWidget>::sink(widget);

  GdkRGBA transparent = {0, 0, 0, 0};
  webkit_web_view_set_background_color(impl_->view(), &transparent);

  impl_->policySignal = SignalConnection(
      widget,
      g_signal_connect(widget, "decide-policy", G_CALLBACK(Impl::decidePolicy), impl_.get()));
  impl_->terminatedSignal = SignalConnection(
      widget, g_signal_connect(widget, "web-process-terminated",
                               G_CALLBACK(Impl::webProcessTerminated), impl_.get()));
  impl_->dialogSignal = SignalConnection(
      widget,
      g_signal_connect(widget, "script-dialog", G_CALLBACK(Impl::answerScriptDialog), nullptr));
  impl_->fileChooserSignal = SignalConnection(
      widget,
      g_signal_connect(widget, "run-file-chooser", G_CALLBACK(Impl::refuseFileChooser), nullptr));
  impl_->createSignal = SignalConnection(
      widget, g_signal_connect(widget, "create", G_CALLBACK(Impl::refuseNewWindow), nullptr));
  impl_->loadSignal = SignalConnection(
      widget, g_signal_connect(widget, "load-changed", G_CALLBACK(Impl::loadChanged), impl_.get()));
}

WebView::~WebView() {
  g_cancellable_cancel(impl_->cancellable.get());
  impl_->messageSignal.disconnect();
  impl_->policySignal.disconnect();
  impl_->terminatedSignal.disconnect();
  impl_->motionSignal.disconnect();
  impl_->enterSignal.disconnect();
  impl_->leaveSignal.disconnect();
  impl_->loadSignal.disconnect();
  unregisterMessageHandler();
  GtkWidget* widget = impl_->widget.get();
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
    gtk_container_remove(GTK_CONTAINER(parent), widget);
  }
  gtk_widget_destroy(widget);
}

void WebView::setOnMessage(MessageHandler handler) {
  impl_->onMessage = std::move(handler);
}

void WebView::setOnWebProcessTerminated(std::function<void()> handler) {
  impl_->onTerminated = std::move(handler);
}

void WebView::makeFirstResponder() {
  gtk_widget_grab_focus(impl_->widget.get());
}

void WebView::setOnPointerMoved(std::function<void(std::optional<Point>)> handler) {
  GtkWidget* widget = impl_->widget.get();
  if (handler && !impl_->motionSignal.connected()) {
    gtk_widget_add_events(widget,
                          GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    impl_->motionSignal =
        SignalConnection(widget, g_signal_connect(widget, "motion-notify-event",
                                                  G_CALLBACK(Impl::pointerMoved), impl_.get()));
    impl_->enterSignal =
        SignalConnection(widget, g_signal_connect(widget, "enter-notify-event",
                                                  G_CALLBACK(Impl::pointerEntered), impl_.get()));
    impl_->leaveSignal = SignalConnection(
        widget,
        g_signal_connect(widget, "leave-notify-event", G_CALLBACK(Impl::pointerLeft), impl_.get()));
  }
  impl_->onPointerMoved = std::move(handler);
}

bool WebView::hasPointerMovedHandler() const {
  return static_cast<bool>(impl_->onPointerMoved);
}

void WebView::reportPointer(std::optional<Point> pagePoint) {
  impl_->reportPointer(pagePoint);
}

void WebView::setNavigationPredicate(NavigationPredicate allow) {
  impl_->allowNavigation = std::move(allow);
}

void WebView::loadFileURI(const std::string& uri) {
  impl_->loadAsked = true;
  webkit_web_view_load_uri(impl_->view(), uri.c_str());
}

void WebView::reload() {
  impl_->loadAsked = true;
  webkit_web_view_reload(impl_->view());
}

std::string WebView::uri() const {
  const char* uri = webkit_web_view_get_uri(impl_->view());
  return uri ? uri : "";
}

void WebView::whenLoaded(std::function<void()> done) {
  if (!impl_->loadAsked && !webkit_web_view_is_loading(impl_->view())) {
    done();
    return;
  }
  impl_->onLoaded.push_back(std::move(done));
}

namespace {

// In the bridge's own world: the page's scripts cannot stand in for the frames.
constexpr const char* kTwoFramesBody =
    "await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));"
    "return true;";

}  // namespace

void WebView::afterNextPaint(std::function<void()> done) {
  // Behind what was sent before: the page has taken it in by then (a long message at least
  // parsed: the page handles it on a task of its own).
  impl_->sendInOrder([impl = impl_.get(), done = std::move(done)]() mutable {
    auto* pending = new std::function<void()>(std::move(done));
    webkit_web_view_call_async_javascript_function(
        impl->view(), kTwoFramesBody, -1, nullptr, kBridgeWorldName, nullptr,
        impl->cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void()>> pending(static_cast<std::function<void()>*>(data));
          GErrorOut error;
          auto value =
              GObjectPtr<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
                  WEBKIT_WEB_VIEW(source), result, error.out()));
          if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            return;  // the view is gone
          }
          (*pending)();  // also when the page failed: the caller stops waiting either way
        },
        pending);
  });
}

void WebView::callReceive(const nlohmann::json& message) {
  callReceiveText(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void WebView::callReceiveText(std::string text) {
  if (text.size() > kLongestMessagePiece) {
    impl_->sendInPieces(std::move(text));
    return;
  }
  impl_->sendInOrder([impl = impl_.get(), text = std::move(text)]() mutable {
    impl->callFunction(kReceiveFunctionBody, {{"message", Impl::stringArgument(std::move(text))}});
  });
}

namespace {

template <typename Callback>
struct Pending {
  Callback done;
};

}  // namespace

void WebView::evaluateScript(const std::string& script, ScriptResult done) {
  // Behind what was sent before: the page has taken it in by then (a long message at least
  // parsed: the page handles it on a task of its own).
  impl_->sendInOrder([impl = impl_.get(), script, done = std::move(done)]() mutable {
    auto* pending = new Pending<ScriptResult>{std::move(done)};
    webkit_web_view_evaluate_javascript(
        impl->view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
        impl->cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending<ScriptResult>> pending(static_cast<Pending<ScriptResult>*>(data));
          GErrorOut error;
          GObjectPtr<JSCValue> value =
              GObjectPtr<JSCValue>::adopt(webkit_web_view_evaluate_javascript_finish(
                  WEBKIT_WEB_VIEW(source), result, error.out()));
          if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            return;  // the view is gone
          }
          if (!value) {
            pending->done(std::nullopt, error ? error->message : "Script evaluation failed");
            return;
          }
          auto json = Impl::jscValueToJSON(value.get());
          if (!json) {
            pending->done(std::nullopt, "The script result is not a JSON value");
            return;
          }
          pending->done(std::move(json), "");
        },
        pending);
  });
}

void WebView::snapshotPNG(SnapshotResult done) {
  // Behind what was sent before: the page has taken it in by then (a long message at least
  // parsed: the page handles it on a task of its own).
  impl_->sendInOrder([impl = impl_.get(), done = std::move(done)]() mutable {
    auto* pending = new Pending<SnapshotResult>{std::move(done)};
    webkit_web_view_get_snapshot(
        impl->view(), WEBKIT_SNAPSHOT_REGION_VISIBLE,
        WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, impl->cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending<SnapshotResult>> pending(
              static_cast<Pending<SnapshotResult>*>(data));
          GErrorOut error;
          auto surface = CairoSurfacePtr::adopt(
              webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
          if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            return;
          }
          if (!surface) {
            pending->done(std::nullopt, error ? error->message : "Snapshot failed");
            return;
          }
          std::vector<std::uint8_t> png;
          cairo_status_t status = cairo_surface_write_to_png_stream(
              surface.get(),
              [](void* closure, const unsigned char* bytes, unsigned int length) {
                auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
                out->insert(out->end(), bytes, bytes + length);
                return CAIRO_STATUS_SUCCESS;
              },
              &png);
          if (status != CAIRO_STATUS_SUCCESS) {
            pending->done(std::nullopt, cairo_status_to_string(status));
            return;
          }
          pending->done(std::move(png), "");
        },
        pending);
  });
}

void WebView::unregisterMessageHandler() {
  impl_->posts.discardWaiting();
  if (impl_->handlerRegistered) {
    webkit_user_content_manager_unregister_script_message_handler_in_world(
        impl_->contentManager.get(), kBridgeHandlerName, kBridgeWorldName);
    impl_->handlerRegistered = false;
  }
}

void WebView::terminateWebProcess() {
  webkit_web_view_terminate_web_process(impl_->view());
}

class WebViewAccess {
 public:
  static const WebView::Impl& of(const WebView& view) { return *view.impl_; }
};

GtkWidget* webViewWidget(const WebView& view) {
  return WebViewAccess::of(view).widget.get();
}

std::size_t webViewPostsWaiting(const WebView& view) {
  return WebViewAccess::of(view).posts.waiting();
}

std::size_t webViewPiecesWaiting(const WebView& view) {
  const auto& outbox = WebViewAccess::of(view).outbox;
  return std::size_t(std::ranges::count_if(outbox, [](const auto& next) { return next.piece; }));
}

}  // namespace brindlet
