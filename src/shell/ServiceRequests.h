#pragma once

// What the pages and preferences ask of the desktop services: text recognition, the update
// check, outside links and the login item.

#include <cstdint>
#include <memory>
#include <string>

namespace brindlet {

class Bridge;
class LinkOpener;
class LoginItem;
class Presentation;
class TextRecognition;
class WebView;
struct InboxItem;

class ServiceRequests {
 public:
  // Without `reachesOutside` (the self-checks must not reach the network or change the session),
  // the update check answers "up to date" at once, and links and the login item are left alone.
  ServiceRequests(Bridge& bridge, const Presentation& presentation, bool reachesOutside);
  ServiceRequests(const ServiceRequests&) = delete;
  ServiceRequests& operator=(const ServiceRequests&) = delete;
  ~ServiceRequests();

  // The sender hears the outcome, when it is still the page that asked (the same "ready").
  void recognizeText(const InboxItem& item, WebView* sender);
  void checkUpdates(WebView* sender);
  // Only links the allow-list admits, the same one at most once a second.
  void openExternalURL(const std::string& url);
  // Brings the login item in line with the setting; reports its own failure.
  void applyLaunchAtLogin(bool enabled);

 private:
  // A view that asked, and which of its "ready"s it had then. The view is only compared, never
  // touched, until the readiness says it is the same page.
  struct Asker {
    WebView* view;
    std::uint64_t readiness;
  };
  Asker askerOf(WebView& view) const;
  bool stillAsking(const Asker& asker) const;

  Bridge& bridge_;
  const Presentation& presentation_;
  const bool reachesOutside_;
  // Made on the first request: its worker and models cost nothing until then.
  std::unique_ptr<TextRecognition> recognition_;
  std::unique_ptr<LoginItem> loginItem_;
  std::unique_ptr<LinkOpener> links_;
};

}  // namespace brindlet
