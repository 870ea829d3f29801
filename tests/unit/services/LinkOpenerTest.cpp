#include "LinkOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpdateChecker.h"

namespace brindlet {
namespace {

// Bursts of "openUrl" started the browser once per request, then once per distinct link.
TEST(LinkOpenerTest, AtMostOneLinkOpensASecondWhateverTheLinks) {
  const std::string site = "https://" + UpdateChecker::hosts().websiteHost + "/";
  const std::string other = site + "download";
  const std::string repository = UpdateChecker::fallbackReleasePage();
  double now = 1000;
  std::vector<std::string> launched;
  LinkOpener opener([&](const std::string& link) { launched.push_back(link); },
                    [&] { return now; });

  struct Step {
    double at;
    std::string link;
    bool opened;
  };
  const std::vector<Step> steps{
      {1000, site, true},
      {1000, site, false},
      {1000, other, false},  // another link counts against the same second
      {1000.5, repository, false},
      {1000.999, other, false},
      {1001, other, true},
      {1001.2, "http://evil.test/", false},  // refused links do not hold up the next one
      {1002, "http://evil.test/", false},
      {1002, repository + "/../releases", true},
      {1002.5, site, false},
      {5000, site, true},
  };
  std::vector<std::string> expected;
  for (const auto& step : steps) {
    now = step.at;
    EXPECT_EQ(opener.open(step.link), step.opened) << step.link << " at " << step.at;
    if (step.opened) {
      expected.push_back(*UpdateChecker::isAllowedExternalURL(step.link));
    }
  }
  EXPECT_EQ(launched, expected);

  // A burst of distinct links within one second opens the first alone.
  now = 6000;
  launched.clear();
  for (int i = 0; i < 300; ++i) {
    now = 6000 + i * 0.003;
    opener.open(site + "?n=" + std::to_string(i));
  }
  EXPECT_EQ(launched, std::vector<std::string>{site + "?n=0"});
}

}  // namespace
}  // namespace brindlet
