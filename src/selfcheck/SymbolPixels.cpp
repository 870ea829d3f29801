/*
 * Works out what a cell shows from pixel counts and brightness differences. cellBackground finds a
 * reference colour, and measureInk takes that colour as its zero point for every pixel, so a wrong
 * background shifts both of its results. carriesOnlyInk stands apart: it compares each channel
 * with a given ink, because two different colours can share one luminance.
 */
#include "SymbolPixels.h"

#include <cmath>
#include <cstdint>
#include <map>

namespace brindlet {
namespace {

constexpr double kClearDifference = 0.1;
// Applied to each channel on a 0 to 1 scale, where 0.03 is about 7.6 steps of 255.
constexpr double kInkTolerance = 0.03;

}  // namespace

double luminance(const Bitmap::Colour& colour) {
  return (colour.red + colour.green + colour.blue) / 3;
}

double luminance(const Ink& ink) {
  return (ink.red + ink.green + ink.blue) / 3;
}

Bitmap::Colour cellBackground(const Bitmap& cell) {
  std::map<std::uint32_t, int> counts;
  std::uint32_t most = 0;
  int mostCount = 0;
  for (std::size_t i = 0; i + 3 < cell.rgba.size(); i += 4) {
    const std::uint32_t key =
        std::uint32_t(cell.rgba[i]) << 16 | std::uint32_t(cell.rgba[i + 1]) << 8 | cell.rgba[i + 2];
    const int count = ++counts[key];
    // Strictly greater, so on a tie the colour that reached the count first stays. An empty cell
    // leaves the key at 0, opaque black.
    if (count > mostCount) {
      mostCount = count;
      most = key;
    }
  }
  return Bitmap::Colour{(most >> 16 & 0xff) / 255.0, (most >> 8 & 0xff) / 255.0,
                        (most & 0xff) / 255.0, 1.0};
}

InkMeasure measureInk(const Bitmap& cell, const Bitmap::Colour& background) {
  InkMeasure measure;
  const double base = luminance(background);
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      const double difference = luminance(cell.at(x, y)) - base;
      if (std::abs(difference) > kClearDifference) {
        ++measure.inkPixels;
      }
      // Sizes are compared but the signed value is kept: -0.4 replaces 0.3.
      if (std::abs(difference) > std::abs(measure.contrast)) {
        measure.contrast = difference;
      }
    }
  }
  return measure;
}

bool carriesOnlyInk(const Bitmap& image, const Ink& ink) {
  bool visible = false;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Bitmap::Colour colour = image.at(x, y);
      if (colour.alpha < 0.25) {
        continue;
      }
      visible = true;
      if (std::abs(colour.red - ink.red) > kInkTolerance ||
          std::abs(colour.green - ink.green) > kInkTolerance ||
          std::abs(colour.blue - ink.blue) > kInkTolerance) {
        return false;
      }
    }
  }
  // Still false for an empty or wholly transparent image.
  return visible;
}

}  // namespace brindlet
