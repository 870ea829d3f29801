#include "PageAddress.h"

#include <glib.h>

#include <memory>

namespace brindlet {
namespace {

using GString = std::unique_ptr<char, decltype(&g_free)>;

}  // namespace

std::string pageAddress(const std::filesystem::path& uiRoot, const std::string& mode) {
  const auto page = (uiRoot / "index.html").string();
  const GString uri(g_filename_to_uri(page.c_str(), nullptr, nullptr), &g_free);
  std::string address = uri ? uri.get() : "file://" + page;
  if (mode != "rail") {
    const GString value(g_uri_escape_string(mode.c_str(), nullptr, FALSE), &g_free);
    address += "?mode=" + std::string(value.get());
  }
  return address;
}

}  // namespace brindlet
