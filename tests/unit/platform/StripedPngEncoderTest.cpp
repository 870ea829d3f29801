// The striped PNG writer must give back exactly the pixels it was handed, across stripe
// boundaries, for both channel counts and for rows with padding: gdk-pixbuf (libpng, which checks
// every chunk's CRC and the zlib stream's Adler-32) decodes the result for comparison.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ResidentMemory.h"
#include "StripedPngEncoder.h"

namespace brindlet {
namespace {

struct Case {
  int width;
  int height;
  int channels;
  int padding;  // bytes after each row
};

TEST(StripedPngEncoder, DecodesToTheSamePixels) {
  for (const Case& c : {Case{1500, 900, 3, 7}, Case{1200, 1000, 4, 0}, Case{2000, 640, 3, 0},
                        Case{100, 50, 4, 3}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.channels);
    const int stride = c.width * c.channels + c.padding;
    std::vector<std::uint8_t> pixels(std::size_t(stride) * std::size_t(c.height));
    std::uint32_t state = 12345;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width * c.channels; ++x) {
        state = state * 1103515245u + 12345u;
        // Gradients with noise: runs for the compressor, and no two stripes alike.
        pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x)] =
            std::uint8_t((x / c.channels + y * 3) / 7 + ((state >> 16) & 7));
      }
    }
    auto png = encodePngInStripes(PixelRows{pixels.data(), c.width, c.height, stride, c.channels});
    ASSERT_TRUE(png);

    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GError* error = nullptr;
    const bool read = gdk_pixbuf_loader_write(loader, png->data(), png->size(), &error) &&
                      gdk_pixbuf_loader_close(loader, &error);
    ASSERT_TRUE(read) << (error ? error->message : "");
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader);
    ASSERT_EQ(gdk_pixbuf_get_width(decoded), c.width);
    ASSERT_EQ(gdk_pixbuf_get_height(decoded), c.height);
    ASSERT_EQ(gdk_pixbuf_get_n_channels(decoded), c.channels);
    const guint8* out = gdk_pixbuf_read_pixels(decoded);
    const int outStride = gdk_pixbuf_get_rowstride(decoded);
    int differentRows = 0;
    for (int y = 0; y < c.height; ++y) {
      differentRows += std::memcmp(out + std::size_t(y) * std::size_t(outStride),
                                   pixels.data() + std::size_t(y) * std::size_t(stride),
                                   std::size_t(c.width * c.channels)) != 0;
    }
    EXPECT_EQ(differentRows, 0);
    g_object_unref(loader);
  }
}

// Encoding holds little beyond the picture and the result: no filtered copy of the rows and no
// buffer sized for the worst case (together twice the picture, before).
TEST(StripedPngEncoder, NeedsLittleMemoryBesidesThePicture) {
  constexpr int kSide = 8000;
  std::vector<std::uint8_t> pixels(std::size_t(kSide) * kSide * 3, 0x5a);
  testing::resetResidentHighWater();
  const long before = testing::residentHighWaterKilobytes();
  auto png = encodePngInStripes(PixelRows{pixels.data(), kSide, kSide, kSide * 3, 3});
  const long grown = testing::residentHighWaterKilobytes() - before;
  ASSERT_TRUE(png);
  EXPECT_LT(png->size(), pixels.size() / 100);
  EXPECT_LT(grown, 48 * 1024) << grown << " kB for a picture of " << pixels.size() / 1024 << " kB";
}

}  // namespace
}  // namespace brindlet
