#include "Browser.h"

#include <gio/gio.h>

namespace brindlet {

BrowserLauncher::BrowserLauncher() : queue_("app.brindlet.browser") {}

void BrowserLauncher::open(const std::string& uri) {
  queue_.async([uri] { g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr); });
}

}  // namespace brindlet
