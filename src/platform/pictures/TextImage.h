#pragma once

// A picture of a short text, as a check of text recognition draws its own input.

#include <optional>
#include <string>

#include "Image.h"

namespace brindlet {

// width × height points of white with the text in black, in the bold system font of the given
// size, its bounding box's lower-left corner at (x, y) from the image's lower-left corner.
// Nothing when out of memory.
std::optional<Image> drawTextImage(int width, int height, const std::string& text, double size,
                                   double x, double y);

}  // namespace brindlet
