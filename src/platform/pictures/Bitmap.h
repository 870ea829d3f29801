#pragma once

// A small picture as 8-bit RGBA pixels, not premultiplied, rows from the top: what the status
// symbol is drawn into and what the self-checks read back from the screen.

#include <cstdint>
#include <optional>
#include <vector>

#include "Image.h"

namespace brindlet {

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

}  // namespace brindlet
