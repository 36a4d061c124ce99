// The autoscroll speed: nothing in the dead zone, then growing with distance,
// faster far out, toward the pointer.
#include "input/autoscroll_feel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tollwick {
namespace {

double speedAt(double distance) {
  auto v = autoscrollVelocity({0, 0}, {0, distance});
  return std::hypot(v.x, v.y);
}

TEST(AutoscrollFeelTest, DeadZoneThenGrowingFasterFarOut) {
  EXPECT_EQ(speedAt(0), 0);
  EXPECT_EQ(speedAt(kAutoscrollFeel.deadZone), 0);
  // Near the dead zone about 10 points a second per point beyond it.
  EXPECT_NEAR(speedAt(kAutoscrollFeel.deadZone + 1), 10.1, 1e-9);
  // Twice as far out is more than twice as fast.
  EXPECT_GT(speedAt(210), 2 * speedAt(110));
  EXPECT_EQ(speedAt(1e9), kAutoscrollFeel.maxPointsPerSecond);
  EXPECT_EQ(speedAt(NAN), 0);
}

TEST(AutoscrollFeelTest, OneFrameOfTheDisplayWithinBounds) {
  struct Case {
    double displayRate;
    std::uint64_t nanos;
  } cases[] = {
      {60, 16'666'667}, {120, 8'333'333},  {0, 16'666'667},  // 0: the display does not say
      {-5, 16'666'667}, {NAN, 16'666'667}, {1000, 4'166'667}, {1, 41'666'667},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.displayRate);
    EXPECT_EQ(autoscrollFrameNanos(c.displayRate), c.nanos);
  }
}

TEST(AutoscrollFeelTest, PointsTowardThePointer) {
  auto v = autoscrollVelocity({100, 100}, {100 - 30, 100 + 40});
  EXPECT_LT(v.x, 0);
  EXPECT_GT(v.y, 0);
  EXPECT_NEAR(v.x / v.y, -30.0 / 40.0, 1e-12);
}

}  // namespace
}  // namespace tollwick
