#pragma once

// Platform-internal: a picture scaled down by area averaging while its rows arrive one by one,
// so the whole picture never needs to be in memory. Each source pixel adds to the target
// pixels it overlaps in proportion to the overlap; colour is weighted by alpha, as gdk-pixbuf's
// own reduction does.

#include <cstdint>
#include <vector>

namespace brindlet {

class RowScaler {
 public:
  // 8-bit RGB (3 channels) or RGBA (4, not premultiplied); the target no larger than the source.
  RowScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int channels);

  // The next source row, top to bottom.
  void addRow(const std::uint8_t* row);
  // After every source row: the target pixels, rows of targetWidth × channels bytes.
  std::vector<std::uint8_t> take() { return std::move(target_); }

 private:
  struct Share {
    int first = 0;      // the target index the pixel starts in
    double weight = 1;  // its share there, in target units
    double rest = 0;    // its share of first + 1
  };
  struct Span {
    int fullStart = 0;  // source pixels [fullStart, fullEnd) lie wholly in this target
    int fullEnd = 0;
    int left = -1;  // a pixel shared with the target before, and this target's share of it
    double leftWeight = 0;
    int right = -1;  // a pixel shared with the target after
    double rightWeight = 0;
  };
  static std::vector<Share> shares(int source, int target);
  static std::vector<Span> spans(int source, int target);
  void emit(int targetRow);

  const int targetWidth_;
  const int targetHeight_;
  const int channels_;
  const double columnScale_;
  std::vector<Span> columns_;
  std::vector<Share> rows_;
  // Sums for the target row being filled and the one after it: per pixel, the channels
  // (colour weighted by alpha) and the weight.
  std::vector<double> sums_[2];
  // The current source row's sums per target column.
  std::vector<double> rowSums_;
  int sourceRow_ = 0;
  int targetRow_ = 0;
  std::vector<std::uint8_t> target_;
};

}  // namespace brindlet
