/*
 * Drives libpng so that a PNG comes out row by row from a pull-style byte source. Opening creates
 * the libpng structures, connects the source, reads the header and settles the output format; the
 * caller then reads height() rows and finishes once. A libpng error or a source that runs dry
 * jumps back into the small wrapper that made the call, which reports false. Once a row or the
 * ending has failed, later calls fail too.
 */
#include "PngRowReader.h"

#include <png.h>

#include <csetjmp>

namespace brindlet {

// libpng keeps the address of `source`, so this lives on the heap and stays put while the reader
// is in use. The destructor also copes with null pointers, so open() can return early at any
// stage.
struct PngRowReader::State {
  Source source;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~State() { png_destroy_read_struct(&png, &info, nullptr); }
};

namespace {

// libpng reports through longjmp; nothing with a destructor may live in the frames it skips,
// which is why every call into it sits in a small function of its own.
void onError(png_structp png, png_const_charp) {
  // libpng requires that an error handler does not return. The jump goes to the most recent
  // setjmp, so each wrapper sets its own before calling libpng; one left by a wrapper that has
  // returned would be invalid.
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// libpng expects exactly `length` bytes, while the source may deliver fewer at a time, so short
// reads are gathered here.
void readData(png_structp png, png_bytep into, std::size_t length) {
  auto* source = static_cast<PngRowReader::Source*>(png_get_io_ptr(png));
  while (length > 0) {
    const std::ptrdiff_t got = (*source)(into, length);
    if (got <= 0) {
      png_error(png, "The data ends early.");
    }
    into += got;
    length -= std::size_t(got);
  }
}

// Reads the header and sets the transformations to 8-bit RGB(A). False on failure.
bool readHeader(png_structp png, png_infop info, bool* interlaced) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    *interlaced = true;
    // Reported as a failure, but with the flag set, so the caller can tell interlacing from a
    // broken header.
    return false;
  }
  // Transformations must be requested after png_read_info and before png_read_update_info. These
  // two bring 16-bit samples down to 8 and give pixels of under 8 bits a byte each.
  png_set_strip_16(png);
  png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
  }
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  // Transparency stored apart from the pixels becomes an alpha channel, so a palette picture with
  // tRNS comes out as RGBA.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
  }
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  // From here on the info structure describes the transformed rows, which is what open() checks.
  png_read_update_info(png, info);
  return true;
}

bool readOneRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_row(png, row, nullptr);
  return true;
}

bool readEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_end(png, info);
  return true;
}

}  // namespace

std::unique_ptr<PngRowReader> PngRowReader::open(Source source, bool* interlaced) {
  bool interlacedHere = false;
  // The constructor is private, so std::make_unique cannot be used here.
  std::unique_ptr<PngRowReader> reader(new PngRowReader());
  reader->state_ = std::make_unique<State>();
  State& state = *reader->state_;
  state.source = std::move(source);
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (state.png == nullptr) {
    return nullptr;
  }
  state.info = png_create_info_struct(state.png);
  if (state.info == nullptr) {
    return nullptr;
  }
  png_set_read_fn(state.png, &state.source, readData);
  if (!readHeader(state.png, state.info, &interlacedHere)) {
    if (interlaced != nullptr) {
      *interlaced = interlacedHere;
    }
    return nullptr;
  }
  const int channels = png_get_channels(state.png, state.info);
  if (png_get_bit_depth(state.png, state.info) != 8 || (channels != 3 && channels != 4)) {
    return nullptr;
  }
  reader->width_ = int(png_get_image_width(state.png, state.info));
  reader->height_ = int(png_get_image_height(state.png, state.info));
  reader->channels_ = channels;
  return reader;
}

PngRowReader::~PngRowReader() = default;

bool PngRowReader::readRow(std::uint8_t* row) {
  // The short circuit keeps libpng from being called again after an error.
  failed_ = failed_ || !readOneRow(state_->png, row);
  return !failed_;
}

bool PngRowReader::finish() {
  failed_ = failed_ || !readEnd(state_->png, state_->info);
  return !failed_;
}

}  // namespace brindlet
