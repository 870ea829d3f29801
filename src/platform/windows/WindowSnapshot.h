#pragma once

// A whole window as the X server shows it (with a compositor, what is on the screen), as PNG.

#include <optional>

#include "Image.h"

namespace brindlet {

class NotePanel;

// Nothing while the panel has no window on the screen.
std::optional<ImageBytes> panelSnapshotPNG(const NotePanel& panel);

}  // namespace brindlet
