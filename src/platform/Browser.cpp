/*
 * Launches a URI's default handler asynchronously through GIO, with no completion callback.
 */
#include "Browser.h"

#include <gio/gio.h>

namespace brindlet {

void openInDefaultBrowser(const std::string& uri) {
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace brindlet
