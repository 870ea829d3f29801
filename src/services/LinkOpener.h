#pragma once

// Opens the outside links the allow-list admits in the user's browser, at most one a second
// whatever the links: a page that repeats a request (a script, a stuck key), or asks for many
// different links, would otherwise start the browser once per request.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brindlet {

class BrowserLauncher;

class LinkOpener {
 public:
  // Hands the checked link on; must return at once.
  using Launch = std::function<void(const std::string& link)>;
  // Monotonic seconds.
  using Clock = std::function<double()>;

  // The default browser, started on a worker, and the monotonic clock.
  LinkOpener();
  LinkOpener(Launch launch, Clock clock);
  LinkOpener(const LinkOpener&) = delete;
  LinkOpener& operator=(const LinkOpener&) = delete;
  ~LinkOpener();

  // True when the link was handed on: the allow-list admits it and no link was handed on in
  // the last second. A link refused for the rate is dropped, not kept for later.
  bool open(std::string_view text);

 private:
  std::unique_ptr<BrowserLauncher> browser_;
  Launch launch_;
  Clock clock_;
  // When a link was last handed on.
  std::optional<double> lastLaunch_;
};

}  // namespace brindlet
