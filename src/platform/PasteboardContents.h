#pragma once

// Platform-internal: what our pasteboards hold after our own writes, and the order in which
// image forms are preferred when reading.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindlet {

constexpr const char* kPngType = "image/png";
constexpr const char* kTiffType = "image/tiff";

struct PasteboardContents {
  std::optional<std::string> text;
  std::optional<std::vector<std::uint8_t>> png;
  // Made from png on first request (a decode and an encode: only when someone asks for it).
  std::optional<std::vector<std::uint8_t>> tiff;
  bool tiffFailed = false;
  // "file://" URIs of copied files.
  std::vector<std::string> fileURIs;

  // Nothing when the PNG cannot be decoded or the TIFF encoding fails.
  const std::vector<std::uint8_t>* tiffForm();
};

// PNG, TIFF, JPEG, WebP, then every other MIME type gdk-pixbuf can read, without duplicates.
const std::vector<std::string>& imageTypesInPreferenceOrder();

// The first of the preferred image types that `offered` holds.
std::optional<std::string> preferredImageType(const std::vector<std::string>& offered);

}  // namespace brindlet
