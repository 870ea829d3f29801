#pragma once

// Decoded images: any format gdk-pixbuf reads (PNG, TIFF, JPEG, WebP, GIF, BMP, ...), with the
// image's embedded orientation applied, and their PNG and TIFF encodings.
//
// Every decode goes through one guard: an image that declares more than kMaxImagePixels pixels
// is refused as soon as its header is read, before any pixel memory is allocated. A few bytes of
// PNG can declare 60000 × 60000 pixels.
//
// Vector pictures (SVG) are drawn rather than decoded, and each of their filters draws on
// canvases of the picture's size: they are refused above kMaxVectorPixels, before any drawing.
//
// Data that stops before its end (a PNG or JPEG cut short, rows that never arrived, a header
// with no pixels after it) is refused as unreadable: decoders would paint the missing part grey
// and call it a success.
//
// Images are immutable and cheap to copy; they may be handed between threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brindlet {

constexpr std::int64_t kMaxImagePixels = 256'000'000;
constexpr std::int64_t kMaxVectorPixels = 16'777'216;  // 4096 × 4096

enum class ImageError {
  unreadable,  // not an image of a known format, truncated, or the file cannot be read
  tooLarge,    // declares more than kMaxImagePixels pixels (vector pictures: kMaxVectorPixels)
};

using ImageBytes = std::vector<std::uint8_t>;

class Image {
 public:
  // The whole image. On failure, nothing, and `error` (when given) says why.
  static std::optional<Image> decode(std::span<const std::uint8_t> bytes,
                                     ImageError* error = nullptr);
  static std::optional<Image> decodeFile(const std::string& path, ImageError* error = nullptr);
  // Fills a buffer and returns how much it filled: 0 at the end, -1 on a read error.
  using StreamReader = std::function<std::ptrdiff_t(std::uint8_t* into, std::size_t capacity)>;
  // The whole image, read piece by piece: data that is not a picture is refused after its
  // first few kilobytes.
  static std::optional<Image> decodeStream(const StreamReader& read, ImageError* error = nullptr);

  // The image decoded straight at the size that fits maxEdge (never enlarged): the full-size
  // pixels are never all in memory (a PNG is scaled row by row as it is read), which is what
  // makes thumbnails of large pictures cheap.
  static std::optional<Image> decodeFitting(std::span<const std::uint8_t> bytes, int maxEdge,
                                            ImageError* error = nullptr);
  static std::optional<Image> decodeFileFitting(const std::string& path, int maxEdge,
                                                ImageError* error = nullptr);
  // The same for a size of at most maxPixels pixels, the proportions kept.
  static std::optional<Image> decodeWithin(std::span<const std::uint8_t> bytes,
                                           std::int64_t maxPixels, ImageError* error = nullptr);

  // Whether the bytes decode whole, within the budget; the picture is never all in memory.
  static bool isWholePicture(std::span<const std::uint8_t> bytes);

  int width() const;
  int height() const;

  // Scaled down so its longer side is at most maxEdge; the same image when it already fits.
  // Nothing when scaling fails (out of memory).
  std::optional<Image> scaledToFit(int maxEdge) const;

  // PNG with a fast compression level; TIFF as gdk-pixbuf writes it. Nothing on failure.
  std::optional<ImageBytes> pngData() const;
  std::optional<ImageBytes> tiffData() const;

  // "data:image/png;base64,..." of the image scaled to fit maxEdge; empty on failure.
  std::string thumbnailDataURI(int maxEdge) const;

 private:
  friend struct ImagePixbufAccess;
  struct Pixels;
  explicit Image(std::shared_ptr<const Pixels> pixels) : pixels_(std::move(pixels)) {}
  std::shared_ptr<const Pixels> pixels_;
};

// The image as PNG data; throws StoreError::invalidImage when it cannot be encoded.
ImageBytes imagePNG(const Image& image);

// "data:image/png;base64," followed by the Base64 of the bytes.
std::string pngDataURI(std::span<const std::uint8_t> png);

}  // namespace brindlet
