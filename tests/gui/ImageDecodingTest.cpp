// Decoding with the pixel budget, orientation, fitted decoding and PNG/TIFF encoding.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <optional>
#include <string>

#include "Image.h"
#include "ImageFixtures.h"
#include "TemporaryFolder.h"
#include "Thumbnail.h"

namespace brindlet {
namespace {

using testing::Bytes;
using testing::encodedPicture;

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
  testing::writeFile(path, bomb);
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
  testing::writeFile(path, truncated);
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

}  // namespace
}  // namespace brindlet
