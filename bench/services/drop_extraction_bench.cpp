// Prints how long a drop's payload extraction takes on the drop's worker thread (decoding, PNG
// encoding and thumbnails of dropped photos), which is how long the drag source waits to hear
// that the drop is finished. Figures are printed, never asserted.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DroppedPayloadExtraction.h"

namespace {

using Clock = std::chrono::steady_clock;

// A noisy photo-like JPEG, so the encoders have real work to do.
std::string writePhoto(const std::filesystem::path& dir, int index, int width, int height) {
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  guchar* pixels = gdk_pixbuf_get_pixels(image);
  int stride = gdk_pixbuf_get_rowstride(image);
  GRand* random = g_rand_new_with_seed(guint32(index));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 3; ++x) {
      pixels[y * stride + x] = guchar((x / 3 + y) / 8 + g_rand_int_range(random, 0, 32));
    }
  }
  g_rand_free(random);
  auto path = dir / ("photo" + std::to_string(index) + ".jpg");
  gdk_pixbuf_save(image, path.c_str(), "jpeg", nullptr, "quality", "90", nullptr);
  g_object_unref(image);
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri;
  g_free(uri);
  return text;
}

}  // namespace

int main() {
  gchar* made = g_dir_make_tmp("brindlet-drop-bench-XXXXXX", nullptr);
  if (made == nullptr) {
    return 1;
  }
  std::filesystem::path dir = made;
  g_free(made);
  for (auto [width, height, count] : {std::tuple{1920, 1080, 1}, std::tuple{1920, 1080, 8},
                                      std::tuple{4000, 3000, 1}, std::tuple{4000, 3000, 8}}) {
    std::vector<std::string> uris;
    for (int i = 0; i < count; ++i) {
      uris.push_back(writePhoto(dir, i, width, height));
    }
    auto start = Clock::now();
    auto payloads = brindlet::payloadsFromFileURIs(uris);
    std::chrono::duration<double> elapsed = Clock::now() - start;
    std::printf("drop of %d JPEG %dx%d: %.3f s on the drop's worker (%zu payloads)\n", count, width,
                height, elapsed.count(), payloads.size());
  }
  std::filesystem::remove_all(dir);
  return 0;
}
