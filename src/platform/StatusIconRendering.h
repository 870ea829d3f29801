#pragma once

// What the status-icon self-check looks at: a tray icon's pixels as the X server shows them, the
// image the icon carries, the symbol drawn at a given size, a plain reference icon beside ours,
// and the application's light or dark appearance.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Image.h"

namespace brindlet {

class StatusItem;

// 8-bit RGBA pixels, not premultiplied, rows from the top.
struct Bitmap {
  struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
  };
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Colour at(int x, int y) const;
  std::optional<ImageBytes> png() const;
};

// The icon's cell in the tray as the X server shows it; nothing while it is not embedded.
std::optional<Bitmap> renderStatusItem(const StatusItem& item);
// The image the icon carries now; nothing before the first symbol.
std::optional<Bitmap> statusItemImage(const StatusItem& item);
// The icon's size in the tray, in pixels (the tray gives a square cell).
int statusItemIconSize(const StatusItem& item);
// The application's symbol drawn for a size × size cell, fully opaque.
Bitmap menuBarSymbol(int size, bool pinned);

// A second tray icon showing a plain filled square, drawn as a standard untinted icon is; it
// leaves the tray when destroyed.
class ReferenceStatusItem {
 public:
  ReferenceStatusItem();
  ReferenceStatusItem(const ReferenceStatusItem&) = delete;
  ReferenceStatusItem& operator=(const ReferenceStatusItem&) = delete;
  ~ReferenceStatusItem();

  void setAlpha(double alpha);
  bool isEmbedded() const;
  std::optional<Bitmap> render() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The application's appearance: GTK's dark-theme preference for our own widgets.
bool prefersDarkAppearance();
void setPrefersDarkAppearance(bool dark);

}  // namespace brindlet
