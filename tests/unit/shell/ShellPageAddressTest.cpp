/*
 * Checks the file address built for each page mode, and passes the results to isNavigationAllowed
 * so that the builder and the check cannot drift apart.
 */
#include <gtest/gtest.h>

#include "NavigationLock.h"
#include "PageAddress.h"

namespace brindlet {
namespace {

TEST(ShellPageAddress, FanHasNoQueryOtherModesOneAndTheLockAllowsEach) {
  const std::filesystem::path root = "/opt/Brindlet UI/NativeUI";
  EXPECT_EQ(pageAddress(root, "rail"), "file:///opt/Brindlet%20UI/NativeUI/index.html");
  for (const std::string mode : {"preferences", "tray", "float"}) {
    const auto address = pageAddress(root, mode);
    EXPECT_EQ(address, "file:///opt/Brindlet%20UI/NativeUI/index.html?mode=" + mode);
    EXPECT_TRUE(isNavigationAllowed(address, root)) << address;
  }
  EXPECT_TRUE(isNavigationAllowed(pageAddress(root, "rail"), root));
}

TEST(ShellPageAddress, ThePathAndTheModeAreEscapedAndTheLockReadsThemBack) {
  // Left unescaped, the # or ? in this folder name would end the path early. é becomes its two
  // UTF-8 bytes, C3 A9.
  const std::filesystem::path root = "/opt/R\u00E9#1?/NativeUI";
  EXPECT_EQ(pageAddress(root, "rail"), "file:///opt/R%C3%A9%231%3F/NativeUI/index.html");
  const auto address = pageAddress(root, "a b&c=d/\u00E9~._-");
  // In the mode even the slash is escaped, unlike those of the path, while ~._- stay as they are.
  EXPECT_EQ(address,
            "file:///opt/R%C3%A9%231%3F/NativeUI/index.html?mode=a%20b%26c%3Dd%2F%C3%A9~._-");
  EXPECT_TRUE(isNavigationAllowed(address, root)) << address;
}

}  // namespace
}  // namespace brindlet
