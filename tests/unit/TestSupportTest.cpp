// The shared test and benchmark helpers whose slips would quietly skew what they report.

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataURISize.h"
#include "ImageFixtures.h"
#include "Median.h"

namespace brindlet::testing {
namespace {

// An empty list gives 0. For {8, 1, 4, 2} the sorted order is 1, 2, 4, 8, and the mean of the
// middle pair is (2 + 4) / 2 = 3.
TEST(MedianTest, TakesTheMiddleOrTheMeanOfTheTwoMiddleValues) {
  struct Case {
    std::vector<double> values;
    double expected;
  };
  const Case cases[] = {
      {{}, 0},        {{4}, 4}, {{9, 1, 5}, 5}, {{8, 1, 4, 2}, 3},  // unsorted, even count
      {{10, 20}, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(median(c.values), c.expected) << ::testing::PrintToString(c.values);
  }
}

std::string dataURI(const std::string& type, const Bytes& bytes) {
  // GLib allocates the encoded text; it is copied into the string before g_free releases it.
  gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
  std::string uri = "data:" + type + ";base64," + encoded;
  g_free(encoded);
  return uri;
}

TEST(DataURISizeTest, ReadsThePngOfAPngDataURIAndNothingElse) {
  const Bytes png = solidPng(7, 3, 0x3366ccff);
  EXPECT_EQ(dataURISize(dataURI("image/png", png)), (PixelSize{7, 3}));
  // The declared type and the bytes must both be PNG: here the bytes are right and the type is
  // wrong, and on the next line it is the other way round.
  EXPECT_EQ(dataURISize(dataURI("image/jpeg", png)), PixelSize{});
  EXPECT_EQ(dataURISize(dataURI("image/png", encodedPicture(5, 5, "bmp"))), PixelSize{});
  EXPECT_EQ(dataURISize("data:"), PixelSize{});
  EXPECT_EQ(dataURISize(""), PixelSize{});
}

}  // namespace
}  // namespace brindlet::testing
