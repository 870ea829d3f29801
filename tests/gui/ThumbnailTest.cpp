// Thumbnails as PNG data URIs, the rounded mask of blur surfaces and PNG headers.

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DataURISize.h"
#include "RoundedMask.h"
#include "Thumbnail.h"

namespace brindlet {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::dataURISize;

// Encodes one flat colour without alpha, so only the size and the format differ between callers.
// `format` is a gdk-pixbuf writer name such as "png" or "jpeg".
Bytes encodedImage(int width, int height, const char* format) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  gchar* buffer = nullptr;
  gsize length = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, format, nullptr, nullptr));
  g_object_unref(pixbuf);
  // The buffer belongs to GLib, so its bytes are copied out before it is freed.
  Bytes bytes(buffer, buffer + length);
  g_free(buffer);
  return bytes;
}

// A JPEG whose EXIF block says "rotate 90° clockwise to show" (orientation 6).
Bytes jpegRotatedByExif(int width, int height) {
  Bytes jpeg = encodedImage(width, height, "jpeg");
  // The length field 0x0022 counts itself but not the marker: 2 + 6 for "Exif" and its two zeros +
  // 8 for the TIFF header + 2 + 12 + 4 for the directory = 34 bytes. Adding or removing a byte
  // here means changing it too.
  const Bytes app1 = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,
                      0,    'M',  'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,  // TIFF header
                      0x00, 0x01,                                            // one entry
                      0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,        // Orientation, SHORT
                      0x00, 0x06, 0x00, 0x00,                                // = 6
                      0x00, 0x00, 0x00, 0x00};                               // no next IFD
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());                   // right after SOI
  return jpeg;
}

TEST(ThumbnailTest, ScalesDownToTheLongerSideAndNeverUp) {
  // The longer side sets the scale: 560 / 1000 = 0.56, so 500 becomes 280.
  EXPECT_EQ(dataURISize(encodeThumbnailDataURI(encodedImage(1000, 500, "png"), kThumbnailMaxEdge)),
            (PixelSize{560, 280}));
  EXPECT_EQ(dataURISize(encodeThumbnailDataURI(encodedImage(100, 50, "png"), kThumbnailMaxEdge)),
            (PixelSize{100, 50}));
  // Here the height is the longer side: 300 × 2560 / 3000 = 256.
  EXPECT_EQ(
      dataURISize(encodeThumbnailDataURI(encodedImage(300, 3000, "png"), kFullPreviewMaxEdge)),
      (PixelSize{256, 2560}));
  // Other formats decode too.
  EXPECT_EQ(dataURISize(encodeThumbnailDataURI(encodedImage(700, 700, "jpeg"), kThumbnailMaxEdge)),
            (PixelSize{560, 560}));
}

TEST(ThumbnailTest, AppliesEmbeddedOrientationBeforeMeasuring) {
  // Stored as 1000×500, shown as 500×1000, then scaled by 0.56. Measuring before turning would
  // give 560×280.
  EXPECT_EQ(dataURISize(encodeThumbnailDataURI(jpegRotatedByExif(1000, 500), kThumbnailMaxEdge)),
            (PixelSize{280, 560}));
}

TEST(ThumbnailTest, TargetSizeRoundsHalvesAwayFromZeroAndKeepsOnePixel) {
  struct Case {
    int width, height, maxEdge;
    std::optional<PixelSize> expected;
  };
  // 5 × 560 / 1120 = 2.5 is the telling case: rounding halves to even would give 2. A side of zero
  // or less has no size at all, rather than being raised to one pixel.
  const Case cases[] = {
      {1120, 3, 560, PixelSize{560, 2}},  // 1.5 → 2
      {1120, 5, 560, PixelSize{560, 3}},  // 2.5 → 3
      {5000, 1, 560, PixelSize{560, 1}},  // 0.112 → at least 1
      {560, 560, 560, PixelSize{560, 560}}, {0, 10, 560, std::nullopt}, {10, -1, 560, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(thumbnailSize(c.width, c.height, c.maxEdge), c.expected)
        << c.width << "x" << c.height;
  }
}

TEST(ThumbnailTest, UnreadableInputIsReportedApartFromAnEmptyResult) {
  const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_FALSE(thumbnailDataURIFromBytes(garbage, kThumbnailMaxEdge));
  EXPECT_FALSE(thumbnailDataURIFromBytes({}, kThumbnailMaxEdge));
  // The same failure seen through the plain-string function, which has no empty optional to return
  // and gives an empty string.
  EXPECT_EQ(encodeThumbnailDataURI(garbage, kThumbnailMaxEdge), "");

  // A PNG cut short after its header cannot be read either.
  Bytes truncated = encodedImage(64, 64, "png");
  // The signature and the header chunk take 8 + 25 = 33 bytes, so at 40 the size is still there
  // but no pixel data is.
  truncated.resize(40);
  EXPECT_FALSE(thumbnailDataURIFromBytes(truncated, kThumbnailMaxEdge));

  EXPECT_FALSE(thumbnailDataURIFromFile("/nonexistent/brindlet/image.png", kThumbnailMaxEdge));

  gchar* path = nullptr;
  int fd = g_file_open_tmp("brindlet-thumb-XXXXXX.png", &path, nullptr);
  ASSERT_GE(fd, 0);
  Bytes png = encodedImage(1000, 500, "png");
  ASSERT_EQ(write(fd, png.data(), png.size()), ssize_t(png.size()));
  close(fd);
  auto fromFile = thumbnailDataURIFromFile(path, kThumbnailMaxEdge);
  // The result is already held in `fromFile`, so the file goes before the assertions and a failing
  // one does not leave it behind.
  g_unlink(path);
  g_free(path);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(dataURISize(*fromFile), (PixelSize{560, 280}));
}

TEST(ThumbnailTest, PngSizeReadsTheHeaderOnly) {
  Bytes png = encodedImage(321, 123, "png");
  EXPECT_EQ(pngSize(png), (PixelSize{321, 123}));
  // 24 bytes are the least that hold the size: signature 8, chunk length 4, chunk type 4, width 4,
  // height 4. At 23 the height lacks its last byte.
  png.resize(24);
  EXPECT_EQ(pngSize(png), (PixelSize{321, 123}));
  png.resize(23);
  EXPECT_FALSE(pngSize(png));
  EXPECT_FALSE(pngSize(encodedImage(10, 10, "jpeg")));
}

TEST(RoundedMaskTest, ImageIsTwoRadiiPlusOneWithRoundCorners) {
  for (double radius : {12.0, 14.0, 16.0}) {
    RoundedMask mask = roundedMask(radius);
    // Two corners and one pixel between them: radius 12 gives 25, with the middle at index 12.
    int size = int(2 * radius + 1);
    EXPECT_EQ(mask.size(), size);
    EXPECT_EQ(mask.alphaAt(0, 0), 0) << radius;  // corner cut away
    EXPECT_EQ(mask.alphaAt(size - 1, size - 1), 0) << radius;
    EXPECT_EQ(mask.alphaAt(size / 2, size / 2), 255) << radius;  // centre
    EXPECT_EQ(mask.alphaAt(size / 2, 0), 255) << radius;         // middle of an edge
  }
}

TEST(RoundedMaskTest, StretchingKeepsCornersAndFillsTheMiddle) {
  RoundedMask mask = roundedMask(12);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 200, 60);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  mask.paintStretched(cr, 200, 60);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // A8 holds one byte per pixel, but rows are `stride` bytes apart, which may exceed the width.
  auto alpha = [&](int x, int y) { return int(data[y * stride + x]); };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(199, 59), 0);
  // Even this pixel's nearest point to the arc's centre, (3, 3), is 9 × √2 ≈ 12.7 from (12, 12),
  // beyond the radius, so it has no partial coverage.
  EXPECT_EQ(alpha(2, 2), 0);  // still inside the 12-pixel corner arc
  EXPECT_EQ(alpha(100, 30), 255);
  EXPECT_EQ(alpha(100, 0), 255);  // edges stretch without fading
  EXPECT_EQ(alpha(0, 30), 255);
  EXPECT_EQ(alpha(12, 12), 255);  // the arc's centre
  // `alpha` reads memory the surface owns, so the surface is released after the last check.
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace brindlet
