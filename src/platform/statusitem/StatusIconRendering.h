#pragma once

// What the status-icon self-check looks at: a tray icon's pixels as the X server shows them, the
// image the icon carries, the symbol drawn at a given size, a plain reference icon beside ours,
// and the application's light or dark appearance.

#include <memory>
#include <optional>

#include "Bitmap.h"
#include "StatusSymbol.h"

namespace brindlet {

class StatusItem;

// The icon's cell in the tray as the X server shows it; nothing while it is not embedded.
std::optional<Bitmap> renderStatusItem(const StatusItem& item);
// The image the icon carries now; nothing before the first symbol.
std::optional<Bitmap> statusItemImage(const StatusItem& item);
// The icon's size in the tray, in pixels (the tray gives a square cell).
int statusItemIconSize(const StatusItem& item);
// The application's symbol drawn for a size × size cell, fully opaque, in the current ink.
Bitmap menuBarSymbol(int size, bool pinned);

// A second tray icon showing a plain filled square, drawn as a standard template icon is: in the
// ink the tray asks for. It leaves the tray when destroyed.
class ReferenceStatusItem {
 public:
  ReferenceStatusItem();
  ReferenceStatusItem(const ReferenceStatusItem&) = delete;
  ReferenceStatusItem& operator=(const ReferenceStatusItem&) = delete;
  ~ReferenceStatusItem();

  // Redraws the square at this alpha, in the ink the tray asks for now.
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
