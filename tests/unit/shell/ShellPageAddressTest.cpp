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

}  // namespace
}  // namespace brindlet
