#include "LinkOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpdateChecker.h"

namespace brindlet {
namespace {

// A burst of "openUrl" for one link started the browser once per request.
TEST(LinkOpenerTest, TheSameLinkOpensAtMostOnceASecond) {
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
      {1000, other, true},  // another link is another request
      {1000.5, site, false},
      {1000.999, site, false},
      {1001, site, true},
      {1001, other, true},
      {1001, repository, true},
      {1001.2, repository + "/../releases", false},  // the same link once checked
      {1001.2, "http://evil.test/", false},
      {5000, site, true},
  };
  std::vector<std::string> expected;
  for (const auto& step : steps) {
    now = step.at;
    EXPECT_EQ(opener.open(step.link), step.opened) << step.link << " at " << step.at;
    if (step.opened) {
      expected.push_back(step.link);
    }
  }
  EXPECT_EQ(launched, expected);

  now = 6000;
  for (int i = 0; i < 1000; ++i) {
    opener.open(site);
  }
  EXPECT_EQ(launched.size(), expected.size() + 1);
}

}  // namespace
}  // namespace brindlet
