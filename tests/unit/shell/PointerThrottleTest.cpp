/*
 * Drives PointerThrottle with made-up times in seconds, so no test waits on a real clock.
 * Positions over the page are limited to one per interval, while leaving is reported at once and
 * only once. The throttle keeps the last sending and whether the pointer was inside, so each test
 * begins with its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PointerThrottle.h"

namespace brindlet::fan {
namespace {

PagePoint over(double x, double y) {
  return {{x, y}, true};
}
// The false flag is what says the pointer is not over the page.
PagePoint away() {
  return {{-5, 400}, false};
}

TEST(PointerThrottle, ContinuousMotionIsSentAtMostSixtyTimesASecond) {
  PointerThrottle throttle;
  std::vector<double> sentAt;
  for (int step = 0; step <= 120; ++step) {
    const double now = 100 + step * 0.004;
    if (const auto message = throttle.move(over(step, 10), now)) {
      ASSERT_TRUE(message->position);
      EXPECT_EQ(message->position->x, step);
      sentAt.push_back(now);
    }
  }
  // With sixty sendings a second the interval is about 16.7 ms, so of the 4 ms steps each fifth
  // one is sent: 25 in all. The bound of 20 keeps the loop below from passing on an almost empty
  // list.
  ASSERT_GE(sentAt.size(), 20u);  // 0.48 s of motion
  for (std::size_t index = 1; index < sentAt.size(); ++index) {
    EXPECT_GE(sentAt[index] - sentAt[index - 1], kPointerInterval);
  }
}

TEST(PointerThrottle, LeavingSendsOneNullAtOnceThenNothing) {
  PointerThrottle throttle;
  ASSERT_TRUE(throttle.move(over(1, 1), 10.0));
  EXPECT_FALSE(throttle.move(over(2, 2), 10.005));  // throttled
  // Only 6 ms after the last position, yet not held back; an empty PointerMessage has no position.
  EXPECT_EQ(throttle.move(away(), 10.006), PointerMessage{});
  EXPECT_FALSE(throttle.inside());
  EXPECT_FALSE(throttle.move(away(), 10.5));
  EXPECT_FALSE(throttle.move(away(), 11.0));
  // Coming back is a position again, once the interval has passed.
  EXPECT_EQ(throttle.move(over(3, 4), 11.1), (PointerMessage{Point{3, 4}}));
}

TEST(PointerThrottle, NothingBeforeThePointerHasBeenOver) {
  PointerThrottle throttle;
  EXPECT_FALSE(throttle.move(away(), 1.0));
  // The unsent move a millisecond earlier must not have started an interval.
  EXPECT_TRUE(throttle.move(over(1, 1), 1.001));
}

TEST(PointerThrottle, AfterACollapseMovementOutsideStaysSilent) {
  PointerThrottle throttle;
  ASSERT_TRUE(throttle.move(over(1, 1), 5.0));
  // Clears the inside state without a message, so the next move outside has no leaving to report.
  throttle.forgetInside();  // the collapse told the page itself
  EXPECT_FALSE(throttle.move(away(), 6.0));
}

}  // namespace
}  // namespace brindlet::fan
