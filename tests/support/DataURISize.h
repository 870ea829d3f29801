#pragma once

// The picture inside a thumbnail's data URI. Needs the platform library (Thumbnail).

#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Thumbnail.h"

namespace brindlet::testing {

// Width and height of the PNG in a "data:image/png;base64," URI; (0, 0) when it is not one.
inline PixelSize dataURISize(const std::string& uri) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  if (!uri.starts_with(kPrefix)) {
    return {};
  }
  gsize length = 0;
  guchar* png = g_base64_decode(uri.c_str() + kPrefix.size(), &length);
  const std::vector<std::uint8_t> bytes(png, png + length);
  g_free(png);
  return pngSize(bytes).value_or(PixelSize{});
}

}  // namespace brindlet::testing
