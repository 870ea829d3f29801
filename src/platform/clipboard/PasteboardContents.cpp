/*
 * Chooses which offered image form to read by walking one fixed preference list, so the order of
 * the offer does not matter.
 */
#include "PasteboardContents.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

namespace brindlet {

const std::vector<std::string>& imageTypesInPreferenceOrder() {
  // Read once: the installed loaders do not change while we run.
  static const std::vector<std::string> types = [] {
    std::vector<std::string> list = {kPngType, kTiffType, "image/jpeg", "image/webp"};
    GSList* formats = gdk_pixbuf_get_formats();
    for (GSList* item = formats; item; item = item->next) {
      auto* format = static_cast<GdkPixbufFormat*>(item->data);
      if (gdk_pixbuf_format_is_disabled(format)) {
        continue;
      }
      gchar** mimeTypes = gdk_pixbuf_format_get_mime_types(format);
      for (gchar** type = mimeTypes; type && *type; ++type) {
        // Loaders name types already listed, such as image/png; searching the vector skips them
        // and keeps the order.
        if (std::find(list.begin(), list.end(), *type) == list.end()) {
          list.emplace_back(*type);
        }
      }
      g_strfreev(mimeTypes);
    }
    // Frees the list alone: the formats in it belong to gdk-pixbuf.
    g_slist_free(formats);
    return list;
  }();
  return types;
}

std::optional<std::string> preferredImageType(const std::vector<std::string>& offered) {
  // With image/jpeg and image/tiff offered, image/tiff is returned, as it stands earlier here.
  for (const auto& type : imageTypesInPreferenceOrder()) {
    if (std::find(offered.begin(), offered.end(), type) != offered.end()) {
      return type;
    }
  }
  return std::nullopt;
}

}  // namespace brindlet
