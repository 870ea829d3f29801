#pragma once

// Platform-internal: a PNG read one row at a time with libpng, as 8-bit RGB or RGBA, so a
// picture of any size passes through a buffer of one row. Interlaced pictures are not read
// this way (their rows only exist once every pass is in). Data cut short or corrupt, up to and
// including its IEND chunk, is an error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace brindlet {

class PngRowReader {
 public:
  // Fills `into` with up to `capacity` bytes and returns how many; 0 at the end, -1 on error.
  using Source = std::function<std::ptrdiff_t(std::uint8_t* into, std::size_t capacity)>;

  // Nothing when the data is not a PNG, its header is broken, or it is interlaced (then
  // `interlaced` is set, when given).
  static std::unique_ptr<PngRowReader> open(Source source, bool* interlaced = nullptr);
  ~PngRowReader();
  PngRowReader(const PngRowReader&) = delete;
  PngRowReader& operator=(const PngRowReader&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }  // 3 or 4
  std::size_t rowBytes() const { return std::size_t(width_) * std::size_t(channels_); }

  // The next row into `row` (rowBytes() bytes). False on an error; no further row then.
  bool readRow(std::uint8_t* row);
  // After the last row: reads to the end of the data, which must all be there.
  bool finish();

 private:
  PngRowReader() = default;
  struct State;
  std::unique_ptr<State> state_;
  int width_ = 0;
  int height_ = 0;
  int channels_ = 0;
  bool failed_ = false;
};

}  // namespace brindlet
