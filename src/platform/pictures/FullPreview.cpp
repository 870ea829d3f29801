#include "FullPreview.h"

#include <glib.h>

#include <span>

#include "BoundedFile.h"
#include "GLibHolders.h"
#include "ImageLimits.h"
#include "Thumbnail.h"

namespace brindlet {

std::string fullPreviewDataURI(const std::filesystem::path& file, const SendsFileRule& sendsFile,
                               int maxEdge) {
  // Read once, as a file we did not write: a FIFO put in the note's place is refused at once.
  const BoundedFile read = readBoundedFile(file, kMaxImageBytes);
  if (!read.bytes) {
    return {};
  }
  const std::span<const std::uint8_t> bytes(
      reinterpret_cast<const std::uint8_t*>(read.bytes->data()), read.bytes->size());
  // Note pictures are PNG files; anything else is re-encoded, if it decodes at all.
  const auto size = pngSize(bytes);
  if (size && sendsFile(size->width, size->height, bytes.size())) {
    GCharPtr base64(g_base64_encode(bytes.data(), bytes.size()));
    return std::string("data:image/png;base64,") + base64.get();
  }
  return encodeThumbnailDataURI(bytes, maxEdge);
}

}  // namespace brindlet
