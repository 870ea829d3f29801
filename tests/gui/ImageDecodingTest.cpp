// Decoding with the pixel budget, orientation, fitted decoding and PNG/TIFF encoding.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <optional>
#include <string>

#include "FileWriting.h"
#include "Image.h"
#include "ImageFixtures.h"
#include "ImagePixbuf.h"
#include "ResidentMemory.h"
#include "TemporaryFolder.h"
#include "Thumbnail.h"
#include "TiffEncoder.h"

namespace brindlet {
namespace {

using testing::Bytes;
using testing::encodedPicture;
using testing::resetResidentHighWater;
using testing::residentHighWaterKilobytes;
using testing::writeFile;

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ImageDecodingTest, BombIsRefusedFromItsHeaderOnEveryPath) {
  testing::TemporaryFolder folder("brindlet-bomb");
  const Bytes bomb = testing::pngBomb(60000, 60000);
  ASSERT_LT(bomb.size(), 100u);
  const auto path = (folder.path() / "bomb.png").string();
  writeFile(path, bomb);
  long before = peakResidentKilobytes();

  ImageError error = ImageError::unreadable;
  EXPECT_FALSE(Image::decode(bomb, &error));
  EXPECT_EQ(error, ImageError::tooLarge);
  error = ImageError::unreadable;
  EXPECT_FALSE(Image::decodeFile(path, &error));
  EXPECT_EQ(error, ImageError::tooLarge);
  // Fitting would ask the loader for a small size: the budget is checked before that.
  error = ImageError::unreadable;
  EXPECT_FALSE(Image::decodeFitting(bomb, kThumbnailMaxEdge, &error));
  EXPECT_EQ(error, ImageError::tooLarge);
  error = ImageError::unreadable;
  EXPECT_FALSE(Image::decodeFileFitting(path, kFullPreviewMaxEdge, &error));
  EXPECT_EQ(error, ImageError::tooLarge);
  EXPECT_FALSE(thumbnailDataURIFromBytes(bomb, kThumbnailMaxEdge));
  EXPECT_FALSE(thumbnailDataURIFromFile(path, kThumbnailMaxEdge));
  EXPECT_EQ(encodeThumbnailDataURI(path, kFullPreviewMaxEdge), "");

  // Decoding even one row's worth of the declared image would cost far more than this.
  EXPECT_LT(peakResidentKilobytes() - before, 32 * 1024);
}

TEST(ImageDecodingTest, BudgetIsThePixelCountNotTheSides) {
  // One row more than 16000 × 16000 (the budget) is refused; a long thin image whose side is
  // longer than that but whose area is small is fine.
  ImageError error = ImageError::unreadable;
  EXPECT_FALSE(Image::decode(testing::pngBomb(16000, 16001), &error));
  EXPECT_EQ(error, ImageError::tooLarge);
  auto thin = Image::decode(encodedPicture(30000, 2, "png"));
  ASSERT_TRUE(thin);
  EXPECT_EQ(thin->width(), 30000);
}

TEST(ImageDecodingTest, DecodesEveryInstalledFormatAndEncodesPngAndTiff) {
  for (const char* format : {"png", "tiff", "jpeg", "bmp", "webp", "ico"}) {
    SCOPED_TRACE(format);
    Bytes encoded = encodedPicture(format == std::string("ico") ? 64 : 321,
                                   format == std::string("ico") ? 64 : 123, format);
    ASSERT_FALSE(encoded.empty());
    auto image = Image::decode(encoded);
    ASSERT_TRUE(image);
    for (auto data : {image->pngData(), image->tiffData()}) {
      ASSERT_TRUE(data);
      auto again = Image::decode(*data);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->width(), image->width());
      EXPECT_EQ(again->height(), image->height());
    }
    EXPECT_TRUE(pngSize(*image->pngData()));
  }
}

TEST(ImageDecodingTest, UnreadableInputSaysSo) {
  ImageError error = ImageError::tooLarge;
  EXPECT_FALSE(Image::decode(Bytes{'n', 'o', 'p', 'e'}, &error));
  EXPECT_EQ(error, ImageError::unreadable);
  error = ImageError::tooLarge;
  EXPECT_FALSE(Image::decode(Bytes{}, &error));
  EXPECT_EQ(error, ImageError::unreadable);
  error = ImageError::tooLarge;
  EXPECT_FALSE(Image::decodeFile("/nonexistent/brindlet.png", &error));
  EXPECT_EQ(error, ImageError::unreadable);

  // A PNG file cut short: its header reads fine, its pixels do not.
  testing::TemporaryFolder folder("brindlet-truncated");
  Bytes truncated = encodedPicture(400, 300, "png");
  truncated.resize(truncated.size() / 2);
  const auto path = (folder.path() / "truncated.png").string();
  writeFile(path, truncated);
  for (auto maxEdge : {std::optional<int>(), std::optional<int>(kThumbnailMaxEdge)}) {
    error = ImageError::tooLarge;
    EXPECT_FALSE(maxEdge ? Image::decodeFileFitting(path, *maxEdge, &error)
                         : Image::decodeFile(path, &error));
    EXPECT_EQ(error, ImageError::unreadable);
  }
}

TEST(ImageDecodingTest, FittedDecodingLandsOnTheThumbnailSize) {
  struct Case {
    int width, height;
    PixelSize expected;
  };
  const Case cases[] = {{4000, 3000, {560, 420}}, {100, 50, {100, 50}}, {3000, 1, {560, 1}}};
  for (const auto& c : cases) {
    for (const char* format : {"png", "jpeg"}) {
      auto image = Image::decodeFitting(encodedPicture(c.width, c.height, format), 560);
      ASSERT_TRUE(image) << format;
      EXPECT_EQ((PixelSize{image->width(), image->height()}), c.expected)
          << c.width << "x" << c.height << " " << format;
    }
  }
  auto full = Image::decode(encodedPicture(4000, 3000, "png"));
  ASSERT_TRUE(full);
  auto scaled = full->scaledToFit(560);
  ASSERT_TRUE(scaled);
  EXPECT_EQ((PixelSize{scaled->width(), scaled->height()}), (PixelSize{560, 420}));
}

TEST(ImageDecodingTest, TransparencySurvivesReencoding) {
  auto image = Image::decode(encodedPicture(40, 30, "png", false, true));
  ASSERT_TRUE(image);
  auto png = image->pngData();
  ASSERT_TRUE(png);
  // Colour type 6 (RGBA) in the IHDR chunk.
  EXPECT_EQ((*png)[25], 6);
}

// A picture cut short is a decoding failure on every way in (bytes, files, read pieces, fitted
// or whole), in every format: decoders paint the missing rows grey and report success.
TEST(ImageDecodingTest, PicturesCutShortAreRefusedOnEveryPath) {
  testing::TemporaryFolder folder("brindlet-cut");
  for (const char* format : {"png", "jpeg", "bmp", "webp", "ico"}) {
    SCOPED_TRACE(format);
    const bool small = std::string(format) == "ico";
    Bytes whole = encodedPicture(small ? 64 : 800, small ? 64 : 600, format, /*noise=*/true);
    ASSERT_TRUE(Image::decode(whole));
    Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
    const auto path = (folder.path() / (std::string("cut.") + format)).string();
    writeFile(path, cut);
    std::size_t offset = 0;
    auto stream = [&](std::uint8_t* into, std::size_t capacity) -> std::ptrdiff_t {
      const std::size_t length = std::min(capacity, cut.size() - offset);
      std::copy_n(cut.data() + offset, length, into);
      offset += length;
      return std::ptrdiff_t(length);
    };
    EXPECT_FALSE(Image::decode(cut));
    EXPECT_FALSE(Image::decodeStream(stream));
    EXPECT_FALSE(Image::decodeFile(path));
    EXPECT_FALSE(Image::decodeFitting(cut, 100));
    EXPECT_FALSE(Image::decodeFileFitting(path, 100));
    EXPECT_FALSE(thumbnailDataURIFromFile(path, kThumbnailMaxEdge));
  }
}

// A thumbnail of a PNG at the pixel budget (16000 × 16000, 768 MB decoded) is scaled while it
// is read: the picture itself is never in memory.
TEST(ImageDecodingTest, FittedPngDecodingNeverHoldsThePicture) {
  testing::TemporaryFolder folder("brindlet-fitted");
  const auto path = (folder.path() / "huge.png").string();
  const Bytes bytes = testing::solidPng(16000, 16000, 0x3366ccff);
  writeFile(path, bytes);
  for (bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "bytes");
    resetResidentHighWater();
    const long before = residentHighWaterKilobytes();
    auto image = fromFile ? Image::decodeFileFitting(path, kThumbnailMaxEdge)
                          : Image::decodeFitting(bytes, kThumbnailMaxEdge);
    const long grown = residentHighWaterKilobytes() - before;
    ASSERT_TRUE(image);
    EXPECT_EQ((PixelSize{image->width(), image->height()}), (PixelSize{560, 560}));
    EXPECT_LT(grown, 32 * 1024) << grown << " kB";
  }
}

// Data that only looks like a picture (a header and nothing after it, noise behind a PNG
// signature, a vector picture whose drawing would take gigabytes, a bomb) is refused on every
// way in, and costs little memory on the way.
TEST(ImageDecodingTest, NotPicturesAreRefusedOnEveryPath) {
  testing::TemporaryFolder folder("brindlet-not-pictures");
  for (const auto& [name, bytes] : testing::notPictures()) {
    SCOPED_TRACE(name);
    const auto path = (folder.path() / "picture").string();
    writeFile(path, bytes);
    std::size_t offset = 0;
    auto stream = [&](std::uint8_t* into, std::size_t capacity) -> std::ptrdiff_t {
      const std::size_t length = std::min(capacity, bytes.size() - offset);
      std::copy_n(bytes.data() + offset, length, into);
      offset += length;
      return std::ptrdiff_t(length);
    };
    resetResidentHighWater();
    const long before = residentHighWaterKilobytes();
    EXPECT_FALSE(Image::decode(bytes));
    EXPECT_FALSE(Image::decodeStream(stream));
    EXPECT_FALSE(Image::decodeFile(path));
    EXPECT_FALSE(Image::decodeFitting(bytes, kThumbnailMaxEdge));
    EXPECT_FALSE(Image::decodeFileFitting(path, kFullPreviewMaxEdge));
    EXPECT_FALSE(thumbnailDataURIFromFile(path, kThumbnailMaxEdge));
    EXPECT_FALSE(Image::decodeWithin(bytes, kMaxVectorPixels));
    EXPECT_FALSE(Image::isWholePicture(bytes));
    const long grown = residentHighWaterKilobytes() - before;
    EXPECT_LT(grown, 64 * 1024) << grown << " kB";
  }
}

// Drawing a vector picture costs several times its pixels (each filter draws on canvases of
// its own): it is refused above 4096 × 4096 before anything is drawn.
TEST(ImageDecodingTest, VectorPicturesHaveASmallerBudget) {
  auto svg = [](int width, int height) {
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                             std::to_string(width) + "\" height=\"" + std::to_string(height) +
                             "\"><rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";
    return Bytes(text.begin(), text.end());
  };
  ImageError error = ImageError::unreadable;
  EXPECT_FALSE(Image::decode(svg(4096, 4097), &error));
  EXPECT_EQ(error, ImageError::tooLarge);
  error = ImageError::unreadable;
  EXPECT_FALSE(Image::decodeFitting(svg(30000, 600), kThumbnailMaxEdge, &error));
  EXPECT_EQ(error, ImageError::tooLarge);
  auto drawn = Image::decode(svg(4096, 4096));
  ASSERT_TRUE(drawn);
  EXPECT_EQ((PixelSize{drawn->width(), drawn->height()}), (PixelSize{4096, 4096}));
}

// Decoding within a number of pixels keeps the proportions, lands as close to the count as
// whole pixels allow, and, like fitted decoding, never holds the picture at its full size.
TEST(ImageDecodingTest, DecodingWithinAPixelCount) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::int64_t maxPixels;
    PixelSize expected;
  };
  const Case cases[] = {
      {"png at the budget", testing::solidPng(16000, 16000, 0x3366ccff), 4096 * 4096, {4096, 4096}},
      {"jpeg", encodedPicture(3000, 1000, "jpeg"), 1'200'000, {1897, 632}},
      {"bmp", encodedPicture(3000, 1000, "bmp"), 1'200'000, {1897, 632}},
      {"a thin line", encodedPicture(3000, 2, "png"), 1000, {1000, 1}},
      {"already within", encodedPicture(300, 200, "webp"), 60'000, {300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetResidentHighWater();
    const long before = residentHighWaterKilobytes();
    auto image = Image::decodeWithin(c.bytes, c.maxPixels);
    const long grown = residentHighWaterKilobytes() - before;
    ASSERT_TRUE(image);
    EXPECT_EQ((PixelSize{image->width(), image->height()}), c.expected);
    EXPECT_LT(grown, 128 * 1024) << grown << " kB";
    EXPECT_TRUE(Image::isWholePicture(c.bytes));
  }
}

// The TIFF that clipboard readers get is made from the PNG row by row, for every kind of PNG.
TEST(ImageDecodingTest, TiffFromPngKeepsSizeAndPixels) {
  struct Case {
    const char* name;
    Bytes png;
    int width, height;
  };
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 70, 50);
  gdk_pixbuf_fill(pixbuf, 0x11223380);
  gchar* buffer = nullptr;
  gsize length = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr));
  const Bytes translucent(buffer, buffer + length);
  g_free(buffer);
  g_object_unref(pixbuf);
  const Case cases[] = {
      {"rgb noise", encodedPicture(301, 203, "png", true), 301, 203},
      {"rgba", translucent, 70, 50},
      {"solid, many strips", testing::solidPng(3000, 400, 0xff8000ff), 3000, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tiff = tiffFromPNG(c.png);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(std::string(tiff->begin(), tiff->begin() + 4), std::string("II*\0", 4));
    auto fromTiff = Image::decode(*tiff);
    auto fromPng = Image::decode(c.png);
    ASSERT_TRUE(fromTiff);
    ASSERT_TRUE(fromPng);
    EXPECT_EQ((PixelSize{fromTiff->width(), fromTiff->height()}), (PixelSize{c.width, c.height}));
    // Lossless: the same pixels. The alpha is unassociated, as gdk-pixbuf's own writer makes
    // it, which its reader (libtiff's RGBA interface) hands back premultiplied.
    GdkPixbuf* a = ImagePixbufAccess::pixbuf(*fromTiff);
    GdkPixbuf* b = ImagePixbufAccess::pixbuf(*fromPng);
    const int ca = gdk_pixbuf_get_n_channels(a);
    const int cb = gdk_pixbuf_get_n_channels(b);
    int worst = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const guint8* pa = gdk_pixbuf_read_pixels(a) + y * gdk_pixbuf_get_rowstride(a) + x * ca;
        const guint8* pb = gdk_pixbuf_read_pixels(b) + y * gdk_pixbuf_get_rowstride(b) + x * cb;
        const int alpha = cb == 4 ? pb[3] : 255;
        for (int k = 0; k < 3; ++k) {
          worst = std::max(worst, std::abs(int(pa[k]) - int(pb[k]) * alpha / 255));
        }
        worst = std::max(worst, std::abs((ca == 4 ? pa[3] : 255) - (cb == 4 ? pb[3] : 255)));
      }
    }
    EXPECT_LE(worst, 2);
  }
  Bytes cut = encodedPicture(301, 203, "png", true);
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(tiffFromPNG(cut));
  EXPECT_FALSE(tiffFromPNG(testing::pngBomb(60000, 60000)));
}

}  // namespace
}  // namespace brindlet
