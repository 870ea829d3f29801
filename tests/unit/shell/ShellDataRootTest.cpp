/*
 * Checks that chooseDataRoot returns the normal folder unchanged outside testing, and otherwise a
 * new name directly under the temporary folder for each call.
 */
#include <gtest/gtest.h>

#include <regex>

#include "DataRoot.h"

namespace brindlet {
namespace {

TEST(ShellDataRoot, TestingRunsGetAFreshUpperCaseSmokeFolder) {
  EXPECT_EQ(chooseDataRoot(false, "/home/u/.local/share/Brindlet", "/tmp"),
            "/home/u/.local/share/Brindlet");
  const auto first = chooseDataRoot(true, "/home/u/.local/share/Brindlet", "/tmp");
  const auto second = chooseDataRoot(true, "/home/u/.local/share/Brindlet", "/tmp");
  EXPECT_EQ(first.parent_path(), "/tmp");
  EXPECT_NE(first, second);
  // regex_match must cover the whole name, so lower-case digits or a trailing suffix fail. The
  // groups have the UUID layout, 8-4-4-4-12.
  EXPECT_TRUE(
      std::regex_match(first.filename().string(),
                       std::regex("Brindlet-Smoke-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
      << first;
}

}  // namespace
}  // namespace brindlet
