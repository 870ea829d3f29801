// Whether encoded pictures run to their end, followed through each format's own structure.

#include "ImageCompleteness.h"

#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"

namespace brindlet {
namespace {

using testing::Bytes;

bool completeWhenFed(const Bytes& bytes, std::size_t piece) {
  ImageCompleteness check;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    check.feed({bytes.data() + at, std::min(piece, bytes.size() - at)});
  }
  return check.complete();
}

// Whole data is complete and data cut anywhere before its end is not, whatever the pieces.
TEST(ImageCompletenessTest, PicturesCutShortAreIncompleteInEveryFormatWithAnEnd) {
  struct Case {
    const char* format;
    bool hasEnd;  // BMP has no end to look for: the decoder's own rows tell
  };
  for (const Case& c :
       {Case{"png", true}, Case{"jpeg", true}, Case{"webp", true}, Case{"bmp", false}}) {
    SCOPED_TRACE(c.format);
    // Noise gives JPEG scans full of stuffed 0xFF bytes.
    const Bytes whole = testing::encodedPicture(97, 61, c.format, /*noise=*/true);
    ASSERT_FALSE(whole.empty());
    for (std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(4096)}) {
      EXPECT_TRUE(completeWhenFed(whole, piece)) << piece;
      for (std::size_t cut : {std::size_t(10), whole.size() / 2, whole.size() - 1}) {
        const Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(completeWhenFed(part, piece), !c.hasEnd)
            << "cut at " << cut << " of " << whole.size();
      }
    }
  }
}

TEST(ImageCompletenessTest, JpegEndIsTheMarkerNotTheLastBytes) {
  const Bytes jpeg = testing::encodedPicture(64, 48, "jpeg", true);
  // Data after the end marker (cameras append some) does not matter.
  Bytes trailing = jpeg;
  trailing.insert(trailing.end(), {'t', 'a', 'i', 'l'});
  EXPECT_TRUE(completeWhenFed(trailing, 7));
  // An end marker inside a segment (an embedded thumbnail) is not the picture's end.
  Bytes withThumbnail(jpeg.begin(), jpeg.begin() + 2);
  const Bytes app1 = {0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 0xFF, 0xD9, 0x00, 0x00};
  withThumbnail.insert(withThumbnail.end(), app1.begin(), app1.end());
  withThumbnail.insert(withThumbnail.end(), jpeg.begin() + 2, jpeg.end());
  EXPECT_TRUE(completeWhenFed(withThumbnail, 3));
  const Bytes cut(withThumbnail.begin(),
                  withThumbnail.begin() + std::ptrdiff_t(withThumbnail.size() / 2));
  EXPECT_FALSE(completeWhenFed(cut, 3));
}

TEST(ImageCompletenessTest, OtherDataIsLeftToTheDecoder) {
  EXPECT_TRUE(
      completeWhenFed(Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', '!'}, 1));
  EXPECT_TRUE(completeWhenFed(Bytes{}, 1));
}

}  // namespace
}  // namespace brindlet
