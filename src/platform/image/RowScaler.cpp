/*
 * Shrinks a picture in two separable steps, across and then down, with the overlaps for both axes
 * computed once in the constructor. Each source row is reduced to sums per target column, which
 * are added, by vertical overlap, to the two target rows open at that time. When the upper one is
 * complete it is written out and the lower takes its place. Rows must therefore arrive in order,
 * and the result is taken after the last one.
 */
#include "RowScaler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brindlet {
namespace {

// Per pixel: up to three colour channels (weighted by alpha), the opacity and the coverage.
constexpr int kSlots = 5;
// Shares up to this size are treated as rounding residue, not as real overlap.
constexpr double kNothing = 1e-12;

}  // namespace

// Columns are indexed by target, since addRow walks target columns; rows are indexed by source,
// since source rows arrive singly. Sums start at zero because rows are added into them.
RowScaler::RowScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                     int channels)
    : targetWidth_(targetWidth),
      targetHeight_(targetHeight),
      channels_(channels),
      columnScale_(double(targetWidth) / double(sourceWidth)),
      columns_(spans(sourceWidth, targetWidth)),
      rows_(shares(sourceHeight, targetHeight)),
      target_(std::size_t(targetWidth) * std::size_t(targetHeight) * std::size_t(channels)) {
  for (auto& sums : sums_) {
    sums.assign(std::size_t(targetWidth) * kSlots, 0.0);
  }
  rowSums_.assign(std::size_t(targetWidth) * kSlots, 0.0);
}

// Source pixel i covers [i, i + 1) × target / source in target units: at most two targets.
std::vector<RowScaler::Share> RowScaler::shares(int source, int target) {
  // For 3 pixels into 2 the scale is 2/3: pixel 0 gives 0.667 to target 0, pixel 1 gives 0.333 to
  // each target, and pixel 2 gives 0.667 to target 1.
  std::vector<Share> result(static_cast<std::size_t>(source));
  const double scale = double(target) / double(source);
  for (int i = 0; i < source; ++i) {
    const double start = i * scale;
    const double end = (i + 1) * scale;
    Share share;
    share.first = std::min(int(std::floor(start)), target - 1);
    const double boundary = share.first + 1;
    // The last target takes the pixel's whole width, whatever rounding does to `end`, so `rest` is
    // zero there and spans() does not index past the final column.
    share.weight = end <= boundary || share.first + 1 >= target ? end - start : boundary - start;
    share.rest = end - start - share.weight;
    result[std::size_t(i)] = share;
  }
  return result;
}

// Each target column: the run of source pixels wholly inside it, and the pixels it shares with
// its neighbours.
std::vector<RowScaler::Span> RowScaler::spans(int source, int target) {
  std::vector<Span> result(static_cast<std::size_t>(target));
  for (auto& span : result) {
    // -1 marks a column without a whole pixel so far, as 0 is a valid start. Columns still
    // unmarked at the end get the empty run [0, 0).
    span.fullStart = span.fullEnd = -1;
  }
  const auto shared = shares(source, target);
  for (int i = 0; i < source; ++i) {
    const Share share = shared[std::size_t(i)];
    Span& span = result[std::size_t(share.first)];
    if (share.rest <= kNothing) {
      if (span.fullStart < 0) {
        span.fullStart = i;
      }
      span.fullEnd = i + 1;
      continue;
    }
    // A pixel across a boundary is the right edge of one column and the left edge of the next.
    // With 3 into 2, pixel 1 is shared, column 0 has the full run [0, 1) and column 1 has [2, 3).
    span.right = i;
    span.rightWeight = share.weight;
    Span& next = result[std::size_t(share.first + 1)];
    next.left = i;
    next.leftWeight = share.rest;
  }
  for (auto& span : result) {
    if (span.fullStart < 0) {
      span.fullStart = span.fullEnd = 0;
    }
  }
  return result;
}

void RowScaler::addRow(const std::uint8_t* row) {
  // Rows beyond the declared source height are ignored.
  if (sourceRow_ >= int(rows_.size())) {
    return;
  }
  // Across first, in whole numbers where pixels lie wholly in one target column; then down
  // into the one or two target rows the source row overlaps.
  const bool alpha = channels_ == 4;
  const std::size_t step = std::size_t(channels_);
  for (int t = 0; t < targetWidth_; ++t) {
    const Span& span = columns_[std::size_t(t)];
    std::uint64_t colour[3] = {0, 0, 0};
    std::uint64_t opacity = 0;
    const std::uint8_t* pixel = row + std::size_t(span.fullStart) * step;
    const std::uint8_t* end = row + std::size_t(span.fullEnd) * step;
    if (alpha) {
      for (; pixel < end; pixel += 4) {
        const std::uint32_t a = pixel[3];
        colour[0] += pixel[0] * a;
        colour[1] += pixel[1] * a;
        colour[2] += pixel[2] * a;
        opacity += a;
      }
    } else {
      for (; pixel < end; pixel += 3) {
        colour[0] += pixel[0];
        colour[1] += pixel[1];
        colour[2] += pixel[2];
      }
      // Opaque pixels count as alpha 255, so the sums have the same scale as with RGBA and emit()
      // needs one formula for both.
      opacity = 255 * std::uint64_t(span.fullEnd - span.fullStart);
      for (auto& c : colour) {
        c *= 255;
      }
    }
    double* sums = rowSums_.data() + std::size_t(t) * kSlots;
    for (int c = 0; c < 3; ++c) {
      // Whole pixels all have the same width in target units, so one multiplication after the
      // integer sum weights the entire run.
      sums[c] = double(colour[c]) * columnScale_;
    }
    sums[3] = double(opacity) * columnScale_;
    sums[4] = double(span.fullEnd - span.fullStart) * columnScale_;
    for (const auto& [index, weight] :
         {std::pair{span.left, span.leftWeight}, std::pair{span.right, span.rightWeight}}) {
      // Adds the edge pixels by their partial widths; an index of -1 means there is none on that
      // side.
      if (index < 0 || weight <= kNothing) {
        continue;
      }
      const std::uint8_t* shared = row + std::size_t(index) * step;
      const double a = alpha ? shared[3] : 255.0;
      for (int c = 0; c < 3; ++c) {
        sums[c] += shared[c] * a * weight;
      }
      sums[3] += a * weight;
      sums[4] += weight;
    }
  }
  const Share vertical = rows_[std::size_t(sourceRow_)];
  const double weights[2] = {vertical.weight, vertical.rest};
  for (int v = 0; v < 2; ++v) {
    // A source row that lies in a single target row has no second share.
    if (weights[v] <= kNothing) {
      continue;
    }
    for (std::size_t i = 0; i < rowSums_.size(); ++i) {
      sums_[v][i] += rowSums_[i] * weights[v];
    }
  }
  // The target row is complete once this source row reaches its lower edge.
  const double bottom = (sourceRow_ + 1) * double(targetHeight_) / double(rows_.size());
  ++sourceRow_;
  const bool last = sourceRow_ == int(rows_.size());
  // The tolerance absorbs rounding in `bottom`. With 3 rows into 2, the bottoms are 0.667, 1.333
  // and 2: the second source row completes target row 0, the third completes row 1.
  if (last || bottom >= vertical.first + 1 - 1e-9) {
    emit(vertical.first);
    // The lower row, which may already hold part of this source row, becomes the current one; the
    // old buffer is cleared and reused.
    std::swap(sums_[0], sums_[1]);
    std::fill(sums_[1].begin(), sums_[1].end(), 0.0);
  }
}

void RowScaler::emit(int targetRow) {
  // targetRow_ is the next row due, so a row already written is not overwritten.
  if (targetRow < targetRow_ || targetRow >= targetHeight_) {
    return;
  }
  targetRow_ = targetRow + 1;
  std::uint8_t* out =
      target_.data() + std::size_t(targetRow) * std::size_t(targetWidth_) * std::size_t(channels_);
  for (int x = 0; x < targetWidth_; ++x) {
    const double* sums = sums_[0].data() + std::size_t(x) * kSlots;
    const double opacity = sums[3];
    const double coverage = sums[4];
    for (int c = 0; c < 3; ++c) {
      // Dividing by the summed opacity undoes the alpha weighting. Red 200 at alpha 255 averaged
      // equally with a fully transparent pixel stays 200, while the opacity becomes 127.5, rounded
      // to 128.
      const double value = opacity > 0 ? sums[c] / opacity : 0;
      out[c] = std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
    }
    if (channels_ == 4) {
      // Coverage is close to 1 for a finished pixel; dividing by it cancels rounding drift in the
      // weights.
      const double value = coverage > 0 ? opacity / coverage : 0;
      out[3] = std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
    }
    out += channels_;
  }
}

}  // namespace brindlet
