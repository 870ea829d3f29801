/*
 * Builds a page's address from its mode: "rail" gives the bare file URI, "settings" adds
 * "?mode=settings".
 */
#include "PageAddress.h"

#include "FileURI.h"

namespace brindlet {

std::string pageAddress(const std::filesystem::path& uiRoot, const std::string& mode) {
  std::string address = fileURIOf((uiRoot / "index.html").string());
  if (mode != "rail") {
    address += "?mode=" + escapedURIComponent(mode);
  }
  return address;
}

}  // namespace brindlet
