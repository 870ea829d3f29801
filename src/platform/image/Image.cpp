#include "Image.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "GObjectPtr.h"
#include "ImageCompleteness.h"
#include "ImagePixbuf.h"
#include "PixelSize.h"
#include "PngEncoder.h"
#include "PngRowReader.h"
#include "RowScaler.h"
#include "StoreError.h"
#include "StripedPngEncoder.h"

namespace brindlet {
namespace {

using Pixbuf = GObjectPtr<GdkPixbuf>;

// Bytes handed to the loader at a time: small enough that a refused header stops the reading
// early, large enough not to matter for speed.
constexpr std::size_t kChunkSize = 256 * 1024;

bool withinBudget(std::int64_t width, std::int64_t height, std::int64_t budget = kMaxImagePixels) {
  return width > 0 && height > 0 && width * height <= budget;
}

// The largest size of at most maxPixels pixels with the picture's proportions; never enlarged.
std::optional<PixelSize> sizeWithin(int width, int height, std::int64_t maxPixels) {
  if (width <= 0 || height <= 0 || maxPixels <= 0) {
    return std::nullopt;
  }
  if (std::int64_t(width) * height <= maxPixels) {
    return PixelSize{width, height};
  }
  const double scale = std::sqrt(double(maxPixels) / (double(width) * height));
  PixelSize size{std::clamp(int(width * scale), 1, width),
                 std::clamp(int(height * scale), 1, height)};
  // A side held at one pixel leaves the other side the whole count.
  if (std::int64_t(size.width) * size.height > maxPixels) {
    (size.width == 1 ? size.height : size.width) = int(maxPixels);
  }
  return size;
}

// The size a fitted decode lands on: within a square of maxEdge, or within maxPixels pixels.
struct Fit {
  int maxEdge = 0;
  std::int64_t maxPixels = 0;

  std::optional<PixelSize> of(int width, int height) const {
    return maxEdge > 0 ? thumbnailSize(width, height, maxEdge)
                       : sizeWithin(width, height, maxPixels);
  }
};

// Bilinear reduction integrates over each target pixel's area, like the loader's own scaling.
std::optional<Image> scaledTo(const Image& image, std::optional<PixelSize> size) {
  if (!size) {
    return std::nullopt;
  }
  if (size->width == image.width() && size->height == image.height()) {
    return image;
  }
  auto scaled = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(
      ImagePixbufAccess::pixbuf(image), size->width, size->height, GDK_INTERP_BILINEAR));
  if (!scaled) {
    return std::nullopt;
  }
  return ImagePixbufAccess::wrap(std::move(scaled));
}

using Reader = std::function<std::ptrdiff_t(std::uint8_t*, std::size_t)>;

// The first piece handed to the loader: enough for every format's signature, so data that is
// not a picture at all is refused before more of it is read.
constexpr std::size_t kFirstChunkSize = 4096;

std::optional<Image> failed(ImageError* error, ImageError why) {
  if (error) {
    *error = why;
  }
  return std::nullopt;
}

// The rows the loader reported as painted, as disjoint [top, bottom) ranges.
class PaintedRows {
 public:
  void add(int top, int bottom) {
    auto next = ranges_.upper_bound(top);
    if (next != ranges_.begin() && std::prev(next)->second >= top) {
      --next;
      top = next->first;
    }
    while (next != ranges_.end() && next->first <= bottom) {
      bottom = std::max(bottom, next->second);
      next = ranges_.erase(next);
    }
    ranges_[top] = bottom;
  }
  bool cover(int height) const {
    return ranges_.size() == 1 && ranges_.begin()->first <= 0 && ranges_.begin()->second >= height;
  }

 private:
  std::map<int, int> ranges_;
};

struct LoadState {
  std::optional<Fit> fit;
  bool tooLarge = false;
  // Set when the loader was asked for a smaller size: it then paints only at the end.
  bool scaled = false;
  PaintedRows painted;
  // The loader scales some formats after decoding and may drop the orientation option on the
  // way; it is taken from the first pixbuf so it can be applied to the final one.
  std::string orientation;
};

// Formats whose loader decodes straight to a smaller size; the others are decoded whole and
// scaled afterwards, so their painted rows show whether the data was all there.
bool scalesWhileDecoding(GdkPixbufLoader* loader) {
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  return format != nullptr && std::strcmp(gdk_pixbuf_format_get_name(format), "jpeg") == 0;
}

// Animations paint frames that may cover only part of the picture.
bool paintsEveryRow(GdkPixbufLoader* loader) {
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  const char* name = format ? gdk_pixbuf_format_get_name(format) : "";
  return std::strcmp(name, "gif") != 0 && std::strcmp(name, "ani") != 0;
}

// Vector pictures cost what drawing them costs: a budget of their own.
std::int64_t pixelBudget(GdkPixbufLoader* loader) {
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  return format && gdk_pixbuf_format_is_scalable(format) ? kMaxVectorPixels : kMaxImagePixels;
}

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  if (!withinBudget(width, height, pixelBudget(loader))) {
    // A zero size makes the format's loader stop before it allocates (or draws) the pixels.
    state->tooLarge = width > 0 && height > 0;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  if (state->fit && scalesWhileDecoding(loader)) {
    auto fit = state->fit->of(width, height);
    if (fit && (fit->width != width || fit->height != height)) {
      gdk_pixbuf_loader_set_size(loader, fit->width, fit->height);
      state->scaled = true;
    }
  }
}

void onAreaPrepared(GdkPixbufLoader* loader, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  GdkPixbuf* first = gdk_pixbuf_loader_get_pixbuf(loader);
  const char* orientation = first ? gdk_pixbuf_get_option(first, "orientation") : nullptr;
  if (orientation) {
    state->orientation = orientation;
  }
}

void onAreaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
  static_cast<LoadState*>(data)->painted.add(y, y + height);
}

Pixbuf oriented(Pixbuf pixbuf, const std::string& orientation) {
  if (!orientation.empty() && !gdk_pixbuf_get_option(pixbuf.get(), "orientation")) {
    gdk_pixbuf_set_option(pixbuf.get(), "orientation", orientation.c_str());
  }
  return Pixbuf::adopt(gdk_pixbuf_apply_embedded_orientation(pixbuf.get()));
}

// Feeds the loader through `read` (which fills a buffer and returns how much it filled, 0 at
// the end, -1 on a read error) and returns the oriented image, fitted when `fit` is given.
std::optional<Image> load(const Reader& read, std::optional<Fit> fit, ImageError* error) {
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  LoadState state;
  state.fit = fit;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &state);
  g_signal_connect(loader.get(), "area-prepared", G_CALLBACK(onAreaPrepared), &state);
  g_signal_connect(loader.get(), "area-updated", G_CALLBACK(onAreaUpdated), &state);

  ImageCompleteness completeness;
  std::vector<std::uint8_t> buffer(kChunkSize);
  bool fed = true;
  bool any = false;
  while (true) {
    std::ptrdiff_t length = read(buffer.data(), any ? buffer.size() : kFirstChunkSize);
    if (length <= 0) {
      fed = length == 0 && any;
      break;
    }
    any = true;
    completeness.feed({buffer.data(), std::size_t(length)});
    // A failed write has already closed the loader.
    if (!gdk_pixbuf_loader_write(loader.get(), buffer.data(), std::size_t(length), nullptr) ||
        state.tooLarge) {
      fed = false;
      break;
    }
  }
  bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (state.tooLarge) {
    return failed(error, ImageError::tooLarge);
  }
  GdkPixbuf* loaded = fed && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  // Decoders fill what never arrived with grey and call it a success; a header with no rows
  // after it (PNM, BMP) paints nothing at all and still gives a picture of its declared size.
  const bool cutShort =
      !completeness.complete() || (loaded && !state.scaled && paintsEveryRow(loader.get()) &&
                                   !state.painted.cover(gdk_pixbuf_get_height(loaded)));
  if (!loaded || cutShort) {
    return failed(error, ImageError::unreadable);
  }
  // Formats that never announce their size are measured afterwards.
  if (!withinBudget(gdk_pixbuf_get_width(loaded), gdk_pixbuf_get_height(loaded),
                    pixelBudget(loader.get()))) {
    return failed(error, ImageError::tooLarge);
  }
  Pixbuf image = oriented(Pixbuf::retain(loaded), state.orientation);
  if (!image) {
    return failed(error, ImageError::unreadable);
  }
  Image whole = ImagePixbufAccess::wrap(std::move(image));
  if (!fit) {
    return whole;
  }
  auto fitted = scaledTo(whole, fit->of(whole.width(), whole.height()));
  if (!fitted) {
    return failed(error, ImageError::unreadable);
  }
  return fitted;
}

// A non-interlaced PNG decoded row by row straight into its fitted size: only one row of the
// full picture is ever in memory, whatever its size. Nothing with `interlaced` set when the
// PNG is interlaced (the caller decodes it whole instead).
std::optional<Image> loadPNGFitting(const Reader& read, const Fit& fitting, ImageError* error,
                                    bool* interlaced) {
  auto reader = PngRowReader::open(read, interlaced);
  if (!reader) {
    return failed(error, ImageError::unreadable);
  }
  if (!withinBudget(reader->width(), reader->height())) {
    return failed(error, ImageError::tooLarge);
  }
  const auto fit = fitting.of(reader->width(), reader->height());
  const int channels = reader->channels();
  RowScaler scaler(reader->width(), reader->height(), fit->width, fit->height, channels);
  std::vector<std::uint8_t> row(reader->rowBytes());
  for (int y = 0; y < reader->height(); ++y) {
    if (!reader->readRow(row.data())) {
      return failed(error, ImageError::unreadable);
    }
    scaler.addRow(row.data());
  }
  if (!reader->finish()) {
    return failed(error, ImageError::unreadable);
  }
  auto pixels = std::make_unique<std::vector<std::uint8_t>>(scaler.take());
  auto* data = pixels->data();
  auto pixbuf = Pixbuf::adopt(gdk_pixbuf_new_from_data(
      data, GDK_COLORSPACE_RGB, channels == 4, 8, fit->width, fit->height, fit->width * channels,
      [](guchar*, gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
      pixels.release()));
  return ImagePixbufAccess::wrap(std::move(pixbuf));
}

Reader bytesReader(std::span<const std::uint8_t> bytes, std::size_t& offset) {
  return [bytes, &offset](std::uint8_t* into, std::size_t capacity) -> std::ptrdiff_t {
    std::size_t length = std::min(capacity, bytes.size() - offset);
    std::copy_n(bytes.data() + offset, length, into);
    offset += length;
    return std::ptrdiff_t(length);
  };
}

std::optional<Image> loadBytes(std::span<const std::uint8_t> bytes, std::optional<Fit> fit,
                               ImageError* error) {
  std::size_t offset = 0;
  if (fit && pngSize(bytes)) {
    bool interlaced = false;
    auto fitted = loadPNGFitting(bytesReader(bytes, offset), *fit, error, &interlaced);
    if (!interlaced) {
      return fitted;
    }
    offset = 0;
  }
  return load(bytesReader(bytes, offset), fit, error);
}

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A PNG file read whole: gdk-pixbuf's one-pass decoding of a file is about a quarter faster
// than feeding its incremental loader. The header's size is checked first, so the budget
// still holds before any pixels are allocated.
std::optional<Image> loadPNGFile(const std::string& path, const PixelSize& size,
                                 std::optional<Fit> fit, ImageError* error) {
  if (!withinBudget(size.width, size.height)) {
    if (error) {
      *error = ImageError::tooLarge;
    }
    return std::nullopt;
  }
  Pixbuf decoded = Pixbuf::adopt(gdk_pixbuf_new_from_file(path.c_str(), nullptr));
  Pixbuf image = decoded ? oriented(std::move(decoded), std::string()) : Pixbuf();
  if (!image) {
    if (error) {
      *error = ImageError::unreadable;
    }
    return std::nullopt;
  }
  Image whole = ImagePixbufAccess::wrap(std::move(image));
  if (!fit) {
    return whole;
  }
  auto fitted = scaledTo(whole, fit->of(whole.width(), whole.height()));
  if (!fitted && error) {
    *error = ImageError::unreadable;
  }
  return fitted;
}

// Only a regular file: a FIFO or a device put in a note file's place is refused at once instead
// of holding the reading thread (and the quit that waits for it) until something writes to it.
std::FILE* openRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return nullptr;
  }
  struct stat status {};
  std::FILE* file = nullptr;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    file = ::fdopen(fd, "rb");
  }
  if (file == nullptr) {
    ::close(fd);
  }
  return file;
}

std::optional<Image> loadFile(const std::string& path, std::optional<Fit> fit, ImageError* error) {
  std::unique_ptr<std::FILE, FileClose> file(openRegularFile(path));
  if (!file) {
    return failed(error, ImageError::unreadable);
  }
  auto read = [&](std::uint8_t* into, std::size_t capacity) -> std::ptrdiff_t {
    std::size_t length = std::fread(into, 1, capacity, file.get());
    return length == 0 && std::ferror(file.get()) ? -1 : std::ptrdiff_t(length);
  };
  std::uint8_t header[24];
  const std::size_t headerLength = std::fread(header, 1, sizeof header, file.get());
  std::rewind(file.get());
  if (auto size = pngSize(std::span<const std::uint8_t>(header, headerLength))) {
    if (fit) {
      bool interlaced = false;
      auto fitted = loadPNGFitting(read, *fit, error, &interlaced);
      if (!interlaced) {
        return fitted;
      }
    }
    file.reset();
    return loadPNGFile(path, *size, fit, error);
  }
  return load(read, fit, error);
}

std::optional<ImageBytes> save(GdkPixbuf* pixbuf, const char* type, const char* optionKey,
                               const char* optionValue) {
  gchar* buffer = nullptr;
  gsize length = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, type, nullptr, optionKey, optionValue,
                                 nullptr)) {
    return std::nullopt;
  }
  GCharPtr owned(buffer);
  auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer);
  return ImageBytes(bytes, bytes + length);
}

}  // namespace

std::optional<Image> Image::decode(std::span<const std::uint8_t> bytes, ImageError* error) {
  return loadBytes(bytes, std::nullopt, error);
}

std::optional<Image> Image::decodeFile(const std::string& path, ImageError* error) {
  return loadFile(path, std::nullopt, error);
}

std::optional<Image> Image::decodeStream(const StreamReader& read, ImageError* error) {
  return load(read, std::nullopt, error);
}

std::optional<Image> Image::decodeFitting(std::span<const std::uint8_t> bytes, int maxEdge,
                                          ImageError* error) {
  return loadBytes(bytes, Fit{.maxEdge = maxEdge}, error);
}

std::optional<Image> Image::decodeFileFitting(const std::string& path, int maxEdge,
                                              ImageError* error) {
  return loadFile(path, Fit{.maxEdge = maxEdge}, error);
}

std::optional<Image> Image::decodeWithin(std::span<const std::uint8_t> bytes,
                                         std::int64_t maxPixels, ImageError* error) {
  return loadBytes(bytes, Fit{.maxPixels = maxPixels}, error);
}

bool Image::isWholePicture(std::span<const std::uint8_t> bytes) {
  // Every row is decoded and checked; only a one-pixel picture is kept.
  return loadBytes(bytes, Fit{.maxEdge = 1}, nullptr).has_value();
}

int Image::width() const {
  return gdk_pixbuf_get_width(pixels_->pixbuf.get());
}

int Image::height() const {
  return gdk_pixbuf_get_height(pixels_->pixbuf.get());
}

std::optional<Image> Image::scaledToFit(int maxEdge) const {
  return scaledTo(*this, thumbnailSize(width(), height(), maxEdge));
}

std::optional<ImageBytes> Image::pngData() const {
  GdkPixbuf* pixbuf = pixels_->pixbuf.get();
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
      gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB && (channels == 3 || channels == 4)) {
    // Large images (a copied photo at full size) use every core.
    return encodePngInStripes(PixelRows{gdk_pixbuf_read_pixels(pixbuf), width(), height(),
                                        gdk_pixbuf_get_rowstride(pixbuf), channels});
  }
  return save(pixbuf, "png", "compression", "1");
}

std::optional<ImageBytes> Image::tiffData() const {
  return save(pixels_->pixbuf.get(), "tiff", nullptr, nullptr);
}

std::string Image::thumbnailDataURI(int maxEdge) const {
  auto scaled = scaledToFit(maxEdge);
  if (!scaled) {
    return {};
  }
  auto png = scaled->pngData();
  return png ? pngDataURI(*png) : std::string();
}

ImageBytes imagePNG(const Image& image) {
  auto png = image.pngData();
  if (!png) {
    throw StoreError::invalidImage();
  }
  return std::move(*png);
}

std::string pngDataURI(std::span<const std::uint8_t> png) {
  GCharPtr base64(g_base64_encode(png.data(), png.size()));
  return std::string("data:image/png;base64,") + base64.get();
}

}  // namespace brindlet
