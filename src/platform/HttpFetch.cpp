/*
 * Sends a GET on a session of its own and reports the outcome through a completion callback. A
 * heap-allocated Exchange holds what the request needs until finish takes it back and frees it.
 * The deadline timer only cancels, and the cancelled send still ends in finish, so the exchange is
 * freed in one place.
 */
#include "HttpFetch.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cmath>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

struct Exchange {
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GCancellable> cancellable;
  guint deadline = 0;
  std::function<void(HttpResponse)> completion;
};

gboolean cancelAtDeadline(gpointer data) {
  auto* exchange = static_cast<Exchange*>(data);
  // Tells finish that this source is already going away and must not be removed again.
  exchange->deadline = 0;
  g_cancellable_cancel(exchange->cancellable.get());
  return G_SOURCE_REMOVE;
}

void finish(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
  // A timer left armed would fire on a freed exchange.
  if (exchange->deadline != 0) {
    g_source_remove(exchange->deadline);
  }
  auto body = GBytesPtr::adopt(soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr));
  HttpResponse response;
  // Failure and cancellation give no body and leave the response at its defaults; a 404 still
  // counts as received.
  if (body) {
    response.received = true;
    response.status = static_cast<int>(soup_message_get_status(exchange->message.get()));
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
    response.body = std::string(bytes ? bytes : "", size);
  }
  exchange->completion(std::move(response));
}

gboolean failLater(gpointer data) {
  std::unique_ptr<std::function<void(HttpResponse)>> completion(
      static_cast<std::function<void(HttpResponse)>*>(data));
  (*completion)(HttpResponse{});
  return G_SOURCE_REMOVE;
}

}  // namespace

void fetchHttp(const HttpRequest& request, std::function<void(HttpResponse)> completion) {
  auto message = GObjectPtr<SoupMessage>::adopt(soup_message_new("GET", request.url.c_str()));
  if (!message) {
    // A URL that does not parse is reported from the main loop, so the completion never runs
    // inside this call.
    g_idle_add(failLater, new std::function<void(HttpResponse)>(std::move(completion)));
    return;
  }
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : request.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  auto* exchange =
      new Exchange{GObjectPtr<SoupSession>::adopt(soup_session_new()), std::move(message),
                   GObjectPtr<GCancellable>::adopt(g_cancellable_new()), 0, std::move(completion)};
  // Kept within the signed 32-bit range for the cast below: 2.5 seconds becomes 2500, a negative
  // deadline 0.
  const double milliseconds = std::clamp(request.deadlineSeconds * 1000.0, 0.0, 2147483647.0);
  exchange->deadline =
      g_timeout_add(static_cast<guint>(std::lround(milliseconds)), cancelAtDeadline, exchange);
  soup_session_send_and_read_async(exchange->session.get(), exchange->message.get(),
                                   G_PRIORITY_DEFAULT, exchange->cancellable.get(), finish,
                                   exchange);
}

}  // namespace brindlet
