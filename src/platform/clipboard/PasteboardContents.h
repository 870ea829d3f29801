#pragma once

// Platform-internal: what our pasteboards hold after our own writes, and the order in which
// image forms are preferred when reading.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindlet {

constexpr const char* kPngType = "image/png";
constexpr const char* kTiffType = "image/tiff";

struct PasteboardContents {
  std::optional<std::string> text;
  // Shared with the worker that makes its TIFF form.
  std::shared_ptr<const std::vector<std::uint8_t>> png;
  // "file://" URIs of copied files.
  std::vector<std::string> fileURIs;
};

// PNG, TIFF, JPEG, WebP, then every other MIME type gdk-pixbuf can read, without duplicates.
const std::vector<std::string>& imageTypesInPreferenceOrder();

// The first of the preferred image types that `offered` holds.
std::optional<std::string> preferredImageType(const std::vector<std::string>& offered);

}  // namespace brindlet
