/*
 * Feeds addresses and a root folder to isNavigationAllowed and compares the answers. The first
 * test keeps the root fixed and varies the address through a table; the second keeps two addresses
 * and varies how the root is spelt, then tries roots that cannot be used. The files named here are
 * not created by the tests.
 */
#include "NavigationLock.h"

#include <gtest/gtest.h>

#include <string>

namespace brindlet {
namespace {

struct LockCase {
  std::string uri;
  bool allowed;
};

TEST(NavigationLock, OnlyFilesUnderTheRootPass) {
  const std::filesystem::path root = "/opt/brindlet/NativeUI";
  // Dots behind the question mark belong to the query, so they cannot move the path out of the
  // root. Dots in the path do count, after unescaping: NativeUI/%2e%2e/secret.html becomes
  // /opt/brindlet/secret.html and is refused, while ./sub/../index.html ends inside and passes.
  // The scheme and localhost match in either case.
  const LockCase cases[] = {
      {"file:///opt/brindlet/NativeUI/index.html", true},
      {"file:///opt/brindlet/NativeUI/index.html?mode=tray", true},
      {"file:///opt/brindlet/NativeUI/index.html?mode=../../etc#x", true},
      {"file:///opt/brindlet/NativeUI/sub/page.html", true},
      {"file:///opt/brindlet/NativeUI/./sub/../index.html", true},
      {"file:///opt/brindlet/NativeUI/with%20space.html", true},
      {"file://localhost/opt/brindlet/NativeUI/index.html", true},
      {"file://LocalHost/opt/brindlet/NativeUI/index.html", true},
      {"FILE:///opt/brindlet/NativeUI/index.html", true},
      {"file:/opt/brindlet/NativeUI/index.html", true},
      {"file:///opt/brindlet/NativeUI/%C3%A9t%C3%A9.html", true},
      // The root itself, its parent and siblings whose names merely start with it.
      {"file:///opt/brindlet/NativeUI", false},
      {"file:///opt/brindlet/NativeUI/", false},
      {"file:///opt/brindlet/index.html", false},
      {"file:///opt/brindlet/NativeUI2/index.html", false},
      {"file:///opt/brindlet/NativeUI.bak/index.html", false},
      {"file:///opt/brindlet/NativeUI/../NativeUI2/index.html", false},
      {"file:///opt/brindlet/NativeUI/%2e%2e/secret.html", false},
      {"file:///etc/passwd", false},
      // Other hosts and schemes.
      {"file://evil.example/opt/brindlet/NativeUI/index.html", false},
      {"http://example.com/opt/brindlet/NativeUI/index.html", false},
      {"https://example.com/", false},
      {"data:text/html,<p>hi</p>", false},
      {"about:blank", false},
      {"javascript:alert(1)", false},
      {"/opt/brindlet/NativeUI/index.html", false},
      {"", false},
      {"file:///opt/brindlet/NativeUI/%zz.html", false},
      // An escaped slash or NUL, and hosts that are addresses or names alike.
      {"file:///opt/brindlet/NativeUI%2Findex.html", false},
      {"file:///opt/brindlet/NativeUI/a%00.html", false},
      {"file://127.0.0.1/opt/brindlet/NativeUI/index.html", false},
      {"file://localhost.localdomain/opt/brindlet/NativeUI/index.html", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isNavigationAllowed(c.uri, root), c.allowed) << c.uri;
  }
}

TEST(NavigationLock, RootIsStandardizedToo) {
  // All three spellings reduce to /opt/brindlet/NativeUI. The NativeUI2 address below would pass
  // if the root were compared as a bare string prefix.
  for (const std::filesystem::path root :
       {"/opt/brindlet/NativeUI/", "/opt/brindlet/./NativeUI", "/opt/x/../brindlet/NativeUI"}) {
    EXPECT_TRUE(isNavigationAllowed("file:///opt/brindlet/NativeUI/index.html", root)) << root;
    EXPECT_FALSE(isNavigationAllowed("file:///opt/brindlet/NativeUI2/index.html", root)) << root;
  }
  // An empty or relative root admits nothing, rather than being taken as the file system's top or
  // resolved against the working directory.
  EXPECT_FALSE(isNavigationAllowed("file:///index.html", ""));
  EXPECT_FALSE(isNavigationAllowed("file:///opt/index.html", "relative/root"));
}

}  // namespace
}  // namespace brindlet
