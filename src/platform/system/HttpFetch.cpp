#include "HttpFetch.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cmath>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

constexpr gsize kReadChunkBytes = 64 * 1024;

struct Exchange {
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GCancellable> cancellable;
  GObjectPtr<GInputStream> body;
  guint deadline = 0;
  std::size_t maxBodyBytes = 0;
  std::string received;
  std::function<void(HttpResponse)> completion;
};

gboolean cancelAtDeadline(gpointer data) {
  auto* exchange = static_cast<Exchange*>(data);
  exchange->deadline = 0;
  g_cancellable_cancel(exchange->cancellable.get());
  return G_SOURCE_REMOVE;
}

void finish(std::unique_ptr<Exchange> exchange, HttpResponse response) {
  if (exchange->deadline != 0) {
    g_source_remove(exchange->deadline);
  }
  // Stops a body we no longer read.
  g_cancellable_cancel(exchange->cancellable.get());
  auto completion = std::move(exchange->completion);
  exchange.reset();
  completion(std::move(response));
}

HttpResponse answered(const Exchange& exchange) {
  HttpResponse response;
  response.received = true;
  response.status = static_cast<int>(soup_message_get_status(exchange.message.get()));
  return response;
}

void readMore(Exchange* exchange);

void chunkRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
  auto chunk =
      GBytesPtr::adopt(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr));
  if (!chunk) {
    finish(std::move(exchange), HttpResponse{});
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk.get(), &size));
  if (size == 0) {
    HttpResponse response = answered(*exchange);
    response.body = std::move(exchange->received);
    finish(std::move(exchange), std::move(response));
    return;
  }
  if (exchange->received.size() + size > exchange->maxBodyBytes) {
    // Too large to be what we asked for: an answer without a usable body.
    finish(std::move(exchange), answered(*exchange));
    return;
  }
  exchange->received.append(bytes, size);
  readMore(exchange.release());
}

void readMore(Exchange* exchange) {
  g_input_stream_read_bytes_async(exchange->body.get(), kReadChunkBytes, G_PRIORITY_DEFAULT,
                                  exchange->cancellable.get(), chunkRead, exchange);
}

void sent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
  exchange->body = GObjectPtr<GInputStream>::adopt(
      soup_session_send_finish(SOUP_SESSION(source), result, nullptr));
  if (!exchange->body) {
    finish(std::move(exchange), HttpResponse{});
    return;
  }
  readMore(exchange.release());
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
    g_idle_add(failLater, new std::function<void(HttpResponse)>(std::move(completion)));
    return;
  }
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : request.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  auto* exchange = new Exchange{GObjectPtr<SoupSession>::adopt(soup_session_new()),
                                std::move(message),
                                GObjectPtr<GCancellable>::adopt(g_cancellable_new()),
                                {},
                                0,
                                request.maxBodyBytes,
                                {},
                                std::move(completion)};
  const double milliseconds = std::clamp(request.deadlineSeconds * 1000.0, 0.0, 2147483647.0);
  exchange->deadline =
      g_timeout_add(static_cast<guint>(std::lround(milliseconds)), cancelAtDeadline, exchange);
  soup_session_send_async(exchange->session.get(), exchange->message.get(), G_PRIORITY_DEFAULT,
                          exchange->cancellable.get(), sent, exchange);
}

}  // namespace brindlet
