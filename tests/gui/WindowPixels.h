#pragma once

// A window's own pixels as the X server holds them, which is what a compositor shows: the mean
// grey with alpha ignored, as `xwd -id W | convert xwd:- -alpha off -colorspace Gray` measures
// it. Translucent windows hold premultiplied pixels, so what is see-through counts as black.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>

namespace brindlet::testing {

// One colour channel of a pixel, 0 to 1, by the image's mask for it.
inline double channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) {
    return 0;
  }
  const int shift = std::countr_zero(mask);
  return double((pixel & mask) >> shift) / double(mask >> shift);
}

// A viewable window's pixels with its depth, freed with the holder; nothing when the window
// cannot be read (not mapped, gone).
struct XImageFree {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
struct ViewableWindowPixels {
  std::unique_ptr<XImage, XImageFree> image;
  int depth = 0;
};
inline std::optional<ViewableWindowPixels> viewableWindowPixels(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (display == nullptr || window == 0 || !XGetWindowAttributes(display, window, &attributes) ||
      attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  return ViewableWindowPixels{std::unique_ptr<XImage, XImageFree>(image), attributes.depth};
}

// Rec. 709 luma, as ImageMagick's grey.
inline double greyOf(const XImage& image, unsigned long pixel) {
  return 0.2126 * channel(pixel, image.red_mask) + 0.7152 * channel(pixel, image.green_mask) +
         0.0722 * channel(pixel, image.blue_mask);
}

// Nothing when the window cannot be read (not mapped, gone).
inline std::optional<double> meanGreyOfWindow(Display* display, Window window) {
  const auto read = viewableWindowPixels(display, window);
  if (!read) {
    return std::nullopt;
  }
  XImage& image = *read->image;
  double sum = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      sum += greyOf(image, XGetPixel(&image, x, y));
    }
  }
  return sum / (double(image.width) * image.height);
}

// The darkest and the lightest grey among the window's pixels, read as meanGreyOfWindow reads
// them; nothing when the window cannot be read.
struct GreyRange {
  double darkest = 1;
  double lightest = 0;
};
inline std::optional<GreyRange> greyRangeOfWindow(Display* display, Window window) {
  const auto read = viewableWindowPixels(display, window);
  if (!read) {
    return std::nullopt;
  }
  XImage& image = *read->image;
  GreyRange range;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double grey = greyOf(image, XGetPixel(&image, x, y));
      range.darkest = std::min(range.darkest, grey);
      range.lightest = std::max(range.lightest, grey);
    }
  }
  return range;
}

}  // namespace brindlet::testing
