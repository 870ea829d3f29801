/*
 * Turns an image file into a data URI, using the file's own bytes when the caller's rule accepts
 * its dimensions and length, otherwise a thumbnail.
 */
#include "FullPreview.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "GLibHolders.h"
#include "Thumbnail.h"

namespace brindlet {

std::string fullPreviewDataURI(const std::filesystem::path& file, const SendsFileRule& sendsFile,
                               int maxEdge) {
  int width = 0;
  int height = 0;
  // A file not recognised as an image gives an empty string before its contents are loaded.
  if (!gdk_pixbuf_get_file_info(file.c_str(), &width, &height) || width < 1 || height < 1) {
    return {};
  }
  gchar* contents = nullptr;
  gsize length = 0;
  if (g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
    GCharPtr owned(contents);
    if (sendsFile(width, height, length)) {
      GCharPtr base64(g_base64_encode(reinterpret_cast<const guchar*>(contents), length));
      return std::string("data:image/png;base64,") + base64.get();
    }
  }
  // Also reached when reading the contents fails.
  return encodeThumbnailDataURI(file.string(), maxEdge);
}

}  // namespace brindlet
