// Scaling rows down as they arrive gives what gdk-pixbuf's own area-averaging reduction gives,
// and weights colour by alpha.

#include "RowScaler.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace brindlet {
namespace {

// Feeds a tightly packed image to a RowScaler one row at a time, top to bottom, and takes the
// finished picture. Row y starts at y * width * channels, so pixels must carry no padding between
// rows.
std::vector<std::uint8_t> scaleRows(const std::vector<std::uint8_t>& pixels, int width, int height,
                                    int channels, int targetWidth, int targetHeight) {
  RowScaler scaler(width, height, targetWidth, targetHeight, channels);
  for (int y = 0; y < height; ++y) {
    scaler.addRow(pixels.data() + std::size_t(y) * std::size_t(width) * std::size_t(channels));
  }
  return scaler.take();
}

TEST(RowScalerTest, MatchesGdkPixbufReduction) {
  struct Case {
    int width, height, targetWidth, targetHeight;
  };
  // 90x90 onto itself covers the ratio of one. In 1000x7 to 560x4 the ratios are about 1.79 and
  // 1.75, so some source pixels are shared between neighbouring target pixels.
  for (const Case& c : {Case{400, 300, 56, 42}, Case{1000, 7, 560, 4}, Case{90, 90, 90, 90},
                        Case{3000, 1, 560, 1}, Case{333, 777, 240, 560}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    GdkPixbuf* source = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, c.width, c.height);
    // gdk-pixbuf may pad its rows, so its buffer is addressed through the rowstride; pixels gets
    // the same colours without gaps, as scaleRows needs.
    const int stride = gdk_pixbuf_get_rowstride(source);
    guchar* data = gdk_pixbuf_get_pixels(source);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint8_t rgb[3] = {std::uint8_t(x * 255 / c.width),
                                     std::uint8_t(y * 255 / c.height),
                                     std::uint8_t((x ^ y) & 0xFF)};
        for (int k = 0; k < 3; ++k) {
          data[y * stride + x * 3 + k] = rgb[k];
          pixels.push_back(rgb[k]);
        }
      }
    }
    GdkPixbuf* expected =
        gdk_pixbuf_scale_simple(source, c.targetWidth, c.targetHeight, GDK_INTERP_BILINEAR);
    const auto scaled = scaleRows(pixels, c.width, c.height, 3, c.targetWidth, c.targetHeight);
    ASSERT_EQ(scaled.size(), std::size_t(c.targetWidth * c.targetHeight * 3));
    int worst = 0;
    long total = 0;
    for (int y = 0; y < c.targetHeight; ++y) {
      for (int x = 0; x < c.targetWidth * 3; ++x) {
        const int difference = std::abs(
            int(scaled[std::size_t(y * c.targetWidth * 3 + x)]) -
            int(gdk_pixbuf_get_pixels(expected)[y * gdk_pixbuf_get_rowstride(expected) + x]));
        worst = std::max(worst, difference);
        total += difference;
      }
    }
    EXPECT_LE(double(total) / double(scaled.size()), 1.5);
    EXPECT_LE(worst, 40);  // the XOR channel's sharpest edges
    g_object_unref(expected);
    g_object_unref(source);
  }
}

TEST(RowScalerTest, TransparentPixelsDoNotDarkenColour) {
  // Opaque red beside fully transparent black, averaged into one pixel: red at half opacity.
  const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 0, 0, 0};
  // Alpha averages to (255 + 0) / 2 = 127.5, rounded to 128. Red is weighted by alpha, (255 * 255
  // + 0 * 0) / 255 = 255, where a plain average would give a dark red of 128.
  const auto scaled = scaleRows(pixels, 2, 1, 4, 1, 1);
  EXPECT_EQ(scaled, (std::vector<std::uint8_t>{255, 0, 0, 128}));
  // A solid colour stays exactly that colour at any ratio.
  const std::vector<std::uint8_t> solid(7 * 5 * 4, 200);
  // 7x5 to 3x2 puts target edges inside source pixels (7 / 3 and 5 / 2), so the partial weights
  // must add up to a whole or 200 would drift. Alpha is 200 too, so the colour also has to survive
  // the weighting.
  for (auto value : scaleRows(solid, 7, 5, 4, 3, 2)) {
    EXPECT_EQ(value, 200);
  }
}

}  // namespace
}  // namespace brindlet
