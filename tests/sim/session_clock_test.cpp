// Uptime stops while the machine sleeps; the continuous clock and wall time go on.
#include "sim/runtime/session_clock.h"

#include <gtest/gtest.h>

#include "sim/runtime/main_loop.h"

namespace tollwick::sim {
namespace {

constexpr std::uint64_t kSecond = 1'000'000'000;

TEST(SessionClockTest, SleepAdvancesContinuousAndWallTimeButNotUptime) {
  for (auto mode : {SessionClock::Mode::virtualTime, SessionClock::Mode::real}) {
    SessionClock clock(mode);
    const auto uptime = clock.uptimeNanos();
    const auto continuous = clock.continuousNanos();
    const auto wall = clock.wallMicros();
    clock.sleepFor(3600 * kSecond);
    // The real clocks move on by themselves a little; an hour is the gap.
    EXPECT_LT(clock.uptimeNanos() - uptime, kSecond);
    EXPECT_GE(clock.continuousNanos() - continuous, 3600 * kSecond);
    EXPECT_LT(clock.continuousNanos() - continuous, 3601 * kSecond);
    EXPECT_GE(clock.wallMicros() - wall, 3600'000'000);
    EXPECT_LT(clock.wallMicros() - wall, 3601'000'000);
  }
}

TEST(SessionClockTest, MainQueueDelaysCountTimeAsleep) {
  SessionClock clock(SessionClock::Mode::virtualTime);
  MainLoop loop(clock);
  bool ran = false;
  loop.after(kSecond / 2, [&] { ran = true; });
  const auto uptime = clock.uptimeNanos();
  clock.sleepFor(10 * kSecond);
  loop.drain();
  EXPECT_TRUE(ran);
  EXPECT_EQ(clock.uptimeNanos(), uptime);
  // Advancing moves both clocks together again.
  loop.advance(kSecond);
  EXPECT_EQ(clock.uptimeNanos(), uptime + kSecond);
}

}  // namespace
}  // namespace tollwick::sim
