#pragma once

// One HTTP GET on the main loop, for small read-only requests.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brindlet {

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  // The whole exchange must finish within this time, else it is cancelled as a transport error.
  double deadlineSeconds = 10;
  // A longer body is not read to its end: the response then has no body.
  std::size_t maxBodyBytes = 1024 * 1024;
};

struct HttpResponse {
  // False when no HTTP response arrived (bad URL, connection, TLS, deadline).
  bool received = false;
  int status = 0;
  // Nothing when the body was longer than the request allows.
  std::optional<std::string> body;
};

// Sends the request and returns at once; `completion` runs exactly once, on the main thread on
// a later turn of the main loop. No cache is consulted.
void fetchHttp(const HttpRequest& request, std::function<void(HttpResponse)> completion);

}  // namespace brindlet
