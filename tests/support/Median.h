#pragma once

// The median of benchmark figures.

#include <algorithm>
#include <utility>
#include <vector>

namespace brindlet::testing {

// The middle value, or the mean of the two middle ones for an even count; 0 for none.
inline double median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::ranges::sort(values);
  const auto middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The figures that were measured: a negative one was not.
inline std::vector<double> measuredOnly(std::vector<double> values) {
  std::erase_if(values, [](double value) { return value < 0; });
  return values;
}

// The median of the figures that were measured; -1 when none was.
inline double medianOfMeasured(std::vector<double> values) {
  values = measuredOnly(std::move(values));
  return values.empty() ? -1 : median(std::move(values));
}

}  // namespace brindlet::testing
