/*
 * Pins down how SemVer reads version texts and orders them. parse() yields three numbers or
 * nothing, and isNewer() compares two texts, answering false when either is not a version.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SemVer.h"

namespace brindlet {
namespace {

TEST(SemVerTest, ParsesThreeNumbersAfterTrimmingPrefixAndSuffix) {
  const std::optional<SemVer::Version> v123 = SemVer::Version{1, 2, 3};
  const std::pair<std::string, std::optional<SemVer::Version>> cases[] = {
      {"v1.2.3", v123},
      {"V1.2.3", v123},
      {"  1.2.3\n", v123},
      {"\t v1.2.3 \r\n", v123},
      {"\u00A01.2.3\u2028", v123},  // Unicode white space and line separator
      {"1.2.3-rc.1", v123},
      {"1.2.3-beta-2", v123},
      {"--1.2.3-x", v123},  // leading hyphens dropped
      {"1..2.3", v123},
      {"1.2.x.3", v123},
      {"+1.2.3", v123},
      {"1.+2.3", v123},
      {"10.20.30", SemVer::Version{10, 20, 30}},
      {"vv1.2.3", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"", std::nullopt},
      {"---", std::nullopt},
      {"v", std::nullopt},
      {"1.2.-3", std::nullopt},  // the hyphen cuts the text
      {"1.2.+-3", std::nullopt},
      {"1.2.3a", std::nullopt},
      {"1.2. 3", std::nullopt},
      {"1.2.99999999999999999999", std::nullopt},  // out of range is not a number
      {"release 1.2.3", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(SemVer::parse(text), expected) << '"' << text << '"';
  }
}

TEST(SemVerTest, NewerComparesNumbersInOrder) {
  struct Case {
    const char* candidate;
    const char* reference;
    bool newer;
  };
  // The suffix plays no part, so 1.2.3 is not newer than 1.2.3-rc.1.
  const Case cases[] = {
      {"1.10.0", "1.9.9", true},  // numbers, not text
      {"1.9.9", "1.10.0", false},      {"1.2.3", "1.2.3", false},
      {"v1.2.3", "1.2.3-rc.1", false}, {"2.0.0", "1.99.99", true},
      {"1.2.4", "1.2.3", true},        {"1.3.0", "1.2.9", true},
      {"0.9.9", "1.0.0", false},       {"2.0.0", "not a version", false},
      {"garbage", "1.0.0", false},
  };
  for (const Case& c : cases) {
    // Both texts are printed because a bare true or false would not identify the case.
    EXPECT_EQ(SemVer::isNewer(c.candidate, c.reference), c.newer)
        << c.candidate << " vs " << c.reference;
  }
}

}  // namespace
}  // namespace brindlet
