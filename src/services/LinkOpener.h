#pragma once

// Opens the outside links the allow-list admits in the user's browser. The same link opens at
// most once a second: a page that repeats a request (a script, a stuck key) would otherwise
// start the browser once per request.

#include <functional>
#include <map>
#include <memory>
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

  // True when the link was handed on: the allow-list admits it and it was not handed on in the
  // last second (judged on its checked form).
  bool open(std::string_view text);

 private:
  std::unique_ptr<BrowserLauncher> browser_;
  Launch launch_;
  Clock clock_;
  // When each link was last handed on, within the last second.
  std::map<std::string, double> recent_;
};

}  // namespace brindlet
