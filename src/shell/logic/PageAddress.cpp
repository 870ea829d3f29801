#include "PageAddress.h"

#include <glib.h>

#include "GLibHolders.h"

namespace brindlet {

std::string pageAddress(const std::filesystem::path& uiRoot, const std::string& mode) {
  const auto page = (uiRoot / "index.html").string();
  const GCharPtr uri(g_filename_to_uri(page.c_str(), nullptr, nullptr));
  std::string address = uri ? uri.get() : "file://" + page;
  if (mode != "rail") {
    const GCharPtr value(g_uri_escape_string(mode.c_str(), nullptr, FALSE));
    address += "?mode=" + std::string(value.get());
  }
  return address;
}

}  // namespace brindlet
