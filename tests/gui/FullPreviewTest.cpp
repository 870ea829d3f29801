// The full preview through the delegate: the note file's own bytes when small enough, a
// 2560-pixel re-encoding otherwise, nothing for a view that reloaded meanwhile, one
// computation per note however often it is asked for, and nothing from a file that is no
// regular file.

#include <random>

#include "DataURISize.h"
#include "DispatchTestDelegate.h"
#include "FifoReaderProbe.h"
#include "FileWriting.h"
#include "NoteTransfer.h"
#include "PreviewCache.h"
#include "StoreError.h"
#include "Thumbnail.h"

namespace brindlet::testing {
namespace {

using Json = nlohmann::json;

constexpr const char* kPrefix = "data:image/png;base64,";

// A w×h PNG whose first `noisyRows` rows are random (incompressible), the rest flat: the file's
// length is chosen by the noise.
std::string noisyPNG(int width, int height, int noisyRows, const char* compression = "6") {
  auto pixbuf =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  gdk_pixbuf_fill(pixbuf.get(), 0x808080ff);
  std::mt19937 random(7);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int row = 0; row < noisyRows; ++row) {
    for (int x = 0; x < width * 3; ++x) {
      pixels[row * stride + x] = guchar(random());
    }
  }
  gchar* buffer = nullptr;
  gsize length = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "png", nullptr,
                                        "compression", compression, nullptr));
  std::string bytes(buffer, length);
  g_free(buffer);
  return bytes;
}

std::string base64(const std::string& bytes) {
  GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  return encoded.get();
}

class FullPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.startFan()); }

  InboxItem imageNote(const std::string& bytes, int width, int height) {
    return harness.store().addPNG(bytes, "Picture", "0", width, height, std::nullopt);
  }

  std::optional<Json> previewOf(const InboxItem& item) {
    harness.record(harness.fan());
    harness.post(harness.fan(), {{"type", "preview"}, {"id", item.id}});
    return harness.waitForReceived(harness.fan(), "previewImage", 30);
  }

  DelegateHarness harness;
};

TEST_F(FullPreviewTest, SmallEnoughFilesTravelAsTheirOwnBytes) {
  const std::string bytes = noisyPNG(2560, 1000, 640);
  ASSERT_GT(bytes.size(), 4'000'000u);
  ASSERT_LE(bytes.size(), 6'291'456u);
  const auto item = imageNote(bytes, 2560, 1000);
  const auto message = previewOf(item);
  ASSERT_TRUE(message);
  EXPECT_EQ((*message)["id"], item.id);
  EXPECT_TRUE((*message)["src"] == kPrefix + base64(bytes));
  EXPECT_TRUE(harness.delegate().state().previewing());

  // Asked again (a float, another push): delivered again, computed once. The file now holds
  // other bytes, which a second computation would send.
  writeFile(item.fileURL, noisyPNG(300, 200, 20));
  const auto again = previewOf(item);
  ASSERT_TRUE(again);
  EXPECT_TRUE((*again)["src"] == kPrefix + base64(bytes));
}

TEST_F(FullPreviewTest, LargeImagesAndLargeFilesAreReencodedTo2560) {
  const auto wide = imageNote(noisyPNG(2561, 100, 0), 2561, 100);
  auto message = previewOf(wide);
  ASSERT_TRUE(message);
  EXPECT_EQ(dataURISize((*message)["src"]), (PixelSize{2560, 100}));

  // Stored without compression: 12 MB of a plain grey picture.
  const std::string heavy = noisyPNG(2000, 2000, 0, "0");
  ASSERT_GT(heavy.size(), 6'291'456u);
  const auto big = imageNote(heavy, 2000, 2000);
  message = previewOf(big);
  ASSERT_TRUE(message);
  EXPECT_LT((*message)["src"].get<std::string>().size(), heavy.size() / 10);
  EXPECT_EQ(dataURISize((*message)["src"]), (PixelSize{2000, 2000}));
}

// A preview that could not be made is not remembered as "nothing": the next ask tries again.
TEST_F(FullPreviewTest, AFailedPreviewIsMadeAgainAtTheNextAsk) {
  const std::string bytes = noisyPNG(300, 200, 20);
  const auto item = imageNote(bytes, 300, 200);
  writeFile(item.fileURL, "not yet a picture");
  harness.record(harness.fan());
  harness.post(harness.fan(), {{"type", "preview"}, {"id", item.id}});
  EXPECT_FALSE(harness.waitForReceived(harness.fan(), "previewImage", 3));
  // The file reads now (as after a moment's trouble reading it).
  writeFile(item.fileURL, bytes);
  const auto message = previewOf(item);
  ASSERT_TRUE(message);
  EXPECT_TRUE((*message)["src"] == kPrefix + base64(bytes));
}

// The workers reading note files (thumbnail, full preview) never wait on a FIFO put in place of
// one: a worker stuck there would make no further pictures and hold up the quit, which waits
// for it.
TEST_F(FullPreviewTest, WorkersRefuseAFifoInPlaceOfTheNoteFile) {
  const auto item = imageNote(noisyPNG(300, 200, 20), 300, 200);
  FifoReaderProbe probe(item.fileURL, 0.5, 2.5);
  ASSERT_TRUE(probe.made());
  PreviewCache& previews = harness.delegate().previews();
  EXPECT_FALSE(previews.thumbnail(item.fileURL));
  harness.record(harness.fan());
  harness.delegate().transfer().loadFullPreview(item, &harness.fan());
  EXPECT_TRUE(runUntil([&] { return previews.computing() == 0; }, 5));
  EXPECT_EQ(previews.thumbnail(item.fileURL), std::string());
  EXPECT_FALSE(probe.sawReader());
  EXPECT_FALSE(harness.waitForReceived(harness.fan(), "previewImage", 0.5));
}

TEST_F(FullPreviewTest, TextNotesAndReloadedViewsGetNothing) {
  const auto text = harness.store().addText("words", "0");
  harness.post(harness.fan(), {{"type", "preview"}, {"id", text.id}});
  EXPECT_TRUE(harness.delegate().state().previewing());

  // The view's page was replaced (a new "ready") while the work ran.
  const auto item = imageNote(noisyPNG(2561, 1500, 800), 2561, 1500);
  harness.record(harness.fan());
  harness.delegate().transfer().loadFullPreview(item, &harness.fan());
  harness.delegate().bridge().markReady(harness.fan());
  const auto late = harness.waitForReceived(harness.fan(), "previewImage", 4);
  EXPECT_FALSE(late) << (late ? late->dump().substr(0, 200) : "");
}

}  // namespace
}  // namespace brindlet::testing

namespace brindlet::testing {
namespace {

TEST(ImagePNGTest, ReencodesAnImageAndRefusesWhatIsNone) {
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 30));
  gdk_pixbuf_fill(pixbuf.get(), 0xff8800ff);
  gchar* buffer = nullptr;
  gsize length = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "jpeg", nullptr, nullptr));
  const std::vector<std::uint8_t> jpeg(buffer, buffer + length);
  g_free(buffer);
  const std::string png = imagePNG(jpeg);
  ASSERT_GE(png.size(), 24u);
  const auto* data = reinterpret_cast<const std::uint8_t*>(png.data());
  EXPECT_EQ(pngSize(std::span<const std::uint8_t>(data, png.size())), (PixelSize{40, 30}));

  const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'};
  EXPECT_THROW(imagePNG(garbage), StoreError);
}

}  // namespace
}  // namespace brindlet::testing
