// Long messages reach a page in parts over a few turns of the main loop: the page still gets
// each message whole, and in the order sent, whatever was sent to it meanwhile.

#include <gtest/gtest.h>

#include <string>

#include "BridgeMessages.h"
#include "DispatchTestDelegate.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::DelegateHarness;
using testing::runUntil;

TEST(PageDeliveriesTest, LongMessagesArriveWholeAndInOrderWithWhatFollowsThem) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  Bridge& bridge = harness.delegate().bridge();
  WebView& fan = harness.fan();

  // Two-byte characters at an odd offset: a part that ended inside one would reach the page
  // as no text at all.
  std::string accented = "x";
  for (std::size_t i = 0; i < 400'000; ++i) {
    accented += "\u00e9";
  }
  const std::string base64(3 * PageDeliveries::kPartBytes + 7, 'A');
  const json long1 = {{"type", "previewImage"}, {"id", "first"}, {"src", "data:;base64," + base64}};
  const json long2 = errorMessage(accented);

  bridge.send(long1, &fan);
  bridge.send(errorMessage("short, sent behind the first"), &fan);
  bridge.send(long2, &fan);
  bridge.send(errorMessage("short, sent last"), &fan);
  EXPECT_GT(bridge.waitingCalls(fan), 0u) << "a long message went to the page in one call";

  ASSERT_TRUE(runUntil([&] { return bridge.waitingCalls(fan) == 0; }, 10));
  const json received = harness.received(fan);
  ASSERT_EQ(received.size(), 4u) << received.dump().substr(0, 300);
  EXPECT_TRUE(received[0] == long1) << "the first long message arrived changed";
  EXPECT_EQ(received[1], errorMessage("short, sent behind the first"));
  EXPECT_TRUE(received[2] == long2) << "the second long message arrived changed";
  EXPECT_EQ(received[3], errorMessage("short, sent last"));

  // With nothing waiting, a short message goes at once, and the page starts no message with
  // the parts of an earlier one.
  harness.record(fan);
  bridge.send(errorMessage("alone"), &fan);
  EXPECT_EQ(bridge.waitingCalls(fan), 0u);
  EXPECT_EQ(harness.received(fan), json::array({errorMessage("alone")}));
}

}  // namespace
}  // namespace brindlet
