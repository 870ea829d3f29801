/*
 * Reads a panel window's pixels back from the display and encodes them as PNG, giving nothing when
 * the window is not viewable or the read fails.
 */
#include "WindowSnapshot.h"

#include <gtk/gtk.h>

#include "GObjectPtr.h"
#include "NotePanelInternals.h"
#include "PngEncoder.h"

namespace brindlet {

std::optional<ImageBytes> panelSnapshotPNG(const NotePanel& panel) {
  GtkWidget* widget = panelWindow(panel);
  GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (window == nullptr || !gdk_window_is_viewable(window)) {
    return std::nullopt;
  }
  // Waits until the server has handled the requests already sent, so earlier drawing is in the
  // picture.
  gdk_display_sync(gdk_window_get_display(window));
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_window(
      window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window)));
  if (!pixbuf) {
    return std::nullopt;
  }
  // Rows may be padded, so the stride travels along: 5 pixels of 3 channels fill 15 bytes but can
  // take 16.
  return encodePng(
      PixelRows{gdk_pixbuf_read_pixels(pixbuf.get()), gdk_pixbuf_get_width(pixbuf.get()),
                gdk_pixbuf_get_height(pixbuf.get()), gdk_pixbuf_get_rowstride(pixbuf.get()),
                gdk_pixbuf_get_n_channels(pixbuf.get())});
}

}  // namespace brindlet
