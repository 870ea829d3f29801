/*
 * Drives the conversion of dropped file URIs, raw image bytes and plain text into payloads, using
 * real files in a temporary folder and pictures encoded on the spot. The fixture writes a file and
 * hands back its URI, which goes through payloadsFromFileURIs; image data and text go straight to
 * their own functions. Refused input shows up as an empty list in the first case and as an empty
 * optional in the others. The tests also pin down the limits: text size, number of files, declared
 * picture size and memory used.
 */
#include "DroppedPayloadExtraction.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileWriting.h"
#include "ImageFixtures.h"
#include "ImageLimits.h"
#include "ResidentMemory.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

// The path must be absolute: g_filename_to_uri returns null for a relative one, and a string
// cannot be built from null. GLib's buffer is copied and then freed here.
std::string uriOf(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri;
  g_free(uri);
  return text;
}

// The type is a gdk-pixbuf format name such as "png", "jpeg" or "tiff". The result is built with
// an explicit length because encoded pictures contain zero bytes.
std::string encodedImage(const char* type, int width, int height) {
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // A new pixbuf has uninitialised pixels, so it is filled before encoding.
  gdk_pixbuf_fill(image, 0x80c040ff);
  gchar* buffer = nullptr;
  gsize length = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(image, &buffer, &length, type, nullptr, nullptr));
  std::string bytes(buffer, length);
  g_free(buffer);
  g_object_unref(image);
  return bytes;
}

// The cut keeps the start of the file, so the data still begins like a real picture and only
// decoding it can show that the rest is absent.
std::string half(const std::string& bytes) {
  return bytes.substr(0, bytes.size() / 2);
}

class DroppedPayloadExtractionTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& contents) {
    auto path = folder_.path() / name;
    testing::writeFile(path, contents);
    return uriOf(path);
  }
  testing::TemporaryFolder folder_;
};

TEST_F(DroppedPayloadExtractionTest, EachFileIsAnImageOrATextOrSkipped) {
  struct Case {
    std::string name;
    std::string contents;
    bool taken;  // as a text payload with the contents, untrimmed
  };
  // The table covers the edges of what counts as a text: the extension's case is ignored, contents
  // of white space alone are skipped, and 65,536 bytes pass while 65,537 do not. "caf\xE9" is
  // skipped because a lone 0xE9 at the end is not valid UTF-8.
  const Case cases[] = {
      {"notes.TXT", std::string(100, 'n'), true},
      {"spaced.md", "  a \n", true},
      {"empty.txt", "", false},
      {"blank.md", " \n\t\n", false},
      {"letter.rtf", "{\\rtf1 hello}", false},
      {"latin1.txt", "caf\xE9", false},
      {"exact.json", std::string(65'536, '1'), true},
      {"over.json", std::string(65'537, '1'), false},
      // The first half of a picture: its lower half never arrived.
      {"cut.png", half(encodedImage("png", 400, 300)), false},
      {"cut.jpg", half(encodedImage("jpeg", 400, 300)), false},
  };
  for (const auto& c : cases) {
    auto payloads = payloadsFromFileURIs({file(c.name, c.contents)});
    // This has to be an ASSERT, since payloads[0] is read next and must exist.
    ASSERT_EQ(payloads.size(), c.taken ? 1u : 0u) << c.name;
    if (c.taken) {
      ASSERT_NE(payloads[0].text(), nullptr) << c.name;
      EXPECT_EQ(payloads[0].text()->text, c.contents) << c.name;
    }
  }
}

TEST_F(DroppedPayloadExtractionTest, AJpegFileBecomesAPngImageNamedAfterTheFile) {
  auto payloads = payloadsFromFileURIs({file("photo.jpg", encodedImage("jpeg", 800, 600))});
  ASSERT_EQ(payloads.size(), 1u);
  const DroppedImage* image = payloads[0].image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->title, "photo.jpg");
  EXPECT_EQ(image->fileStem, "photo");
  EXPECT_EQ(image->width, 800);
  EXPECT_EQ(image->height, 600);
  // The first eight bytes are the PNG signature, which shows that the JPEG was encoded anew and
  // not passed through.
  EXPECT_EQ(image->pngData.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0);
  // rfind with position 0 tests for a prefix only. value() throws when there is no thumbnail,
  // which fails the test.
  EXPECT_EQ(image->thumbnail.value().rfind("data:image/png;base64,", 0), 0u);
}

// A file's kind is known from its first bytes: a large file that is no picture (and no text
// note) is not read whole to find that out.
TEST_F(DroppedPayloadExtractionTest, AFileThatIsNoPictureIsReadOnlyAsFarAsItsHeader) {
  const auto path = folder_.path() / "archive.bin";
  testing::writeFile(path, "PK\x03\x04 not a picture");
  // Growing the file adds bytes that read as zero without this process holding them in memory, so
  // the setup does not disturb the measurement.
  std::filesystem::resize_file(path, kMaxImageBytes);
  // The high-water mark does not fall by itself, so it is reset after the setup; otherwise an
  // earlier peak could hide a full read. The growth allowed is 16 × 1024 kB, or 16 MiB.
  testing::resetResidentHighWater();
  const long before = testing::residentHighWaterKilobytes();
  EXPECT_TRUE(payloadsFromFileURIs({uriOf(path)}).empty());
  EXPECT_LT(testing::residentHighWaterKilobytes() - before, 16 * 1024);
}

// Data that only looks like a picture is neither a dropped file's picture nor dropped image
// data.
TEST_F(DroppedPayloadExtractionTest, NotPicturesAreSkippedAsFilesAndAsData) {
  for (const auto& [name, bytes] : testing::notPictures()) {
    SCOPED_TRACE(name);
    const std::string data(bytes.begin(), bytes.end());
    EXPECT_TRUE(payloadsFromFileURIs({file("picture.png", data)}).empty());
    EXPECT_FALSE(payloadFromImageData(data));
  }
}

TEST_F(DroppedPayloadExtractionTest, OnlyTheFirstEightFilesAreExamined) {
  std::vector<std::string> uris;
  for (int i = 0; i < 10; ++i) {
    uris.push_back(file("n" + std::to_string(i) + ".txt", "note " + std::to_string(i)));
  }
  // Of n0 to n9, the payloads of n0 to n7 come back in the order given; the last two are dropped
  // without an error.
  auto payloads = payloadsFromFileURIs(uris);
  ASSERT_EQ(payloads.size(), 8u);
  EXPECT_EQ(payloads.front().text()->text, "note 0");
  EXPECT_EQ(payloads.back().text()->text, "note 7");
}

TEST_F(DroppedPayloadExtractionTest, PasteboardDataAndText) {
  auto tiff = payloadFromImageData(encodedImage("tiff", 40, 30));
  ASSERT_TRUE(tiff);
  ASSERT_NE(tiff->image(), nullptr);
  EXPECT_EQ(tiff->image()->title.rfind("40\u00D730 \u00B7 ", 0), 0u) << tiff->image()->title;
  EXPECT_FALSE(tiff->image()->fileStem);
  EXPECT_EQ(tiff->image()->pngData.compare(1, 3, "PNG"), 0);

  EXPECT_FALSE(payloadFromImageData("not an image"));
  EXPECT_FALSE(payloadFromImageData(""));
  // A few bytes that declare 60000 × 60000 pixels are refused before any pixel is made.
  const auto bomb = testing::pngBomb();
  EXPECT_FALSE(payloadFromImageData(std::string(bomb.begin(), bomb.end())));

  ASSERT_TRUE(payloadFromPlainText(" keep \n"));
  EXPECT_EQ(payloadFromPlainText(" keep \n")->text()->text, " keep \n");
  EXPECT_FALSE(payloadFromPlainText(" \n "));
  EXPECT_TRUE(payloadFromPlainText(std::string(65'536, 'x')));
  EXPECT_FALSE(payloadFromPlainText(std::string(65'537, 'x')));
}

}  // namespace
}  // namespace brindlet
