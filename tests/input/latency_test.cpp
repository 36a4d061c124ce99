/*
 * Checks how event timestamps become delivery latencies and how the counts, sums and maxima of
 * those latencies are summarised and logged in batches. deliveryLatency takes a timestamp, the
 * current time and a timebase and yields a latency only inside a two-second window. MouseTap, once
 * measuring is switched on, records each wheel event, writes one line per 100 counted events and
 * then resets its statistics. PointerProbe does the same for pointer motion in batches of 1000 and
 * adds a rate, using its own listen-only tap. Time comes from the session's virtual clock, which
 * the tests move forward by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/latency_stats.h"
#include "input/mouse_tap.h"
#include "input/pointer_probe.h"
#include "sim/events/session_event.h"
#include "tests/helpers/tap_session.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;
// Both constants are in nanoseconds, the unit of the clock and the statistics.
constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kSecond = 1'000'000'000;

// Timestamps are given either in nanoseconds or in ticks of the timebase. The expectations show
// that the window is open at 2 s (2 s minus 1 ns counts, exactly 2 s does not), that future and
// zero timestamps give no latency, and that a tick count whose product with the numerator passes
// 64 bits gives none rather than a wrapped value. Two extra ticks do not move the 1 ms result.
TEST(DeliveryLatencyTest, NanosecondsOrTicksWithinTwoSeconds) {
  const std::uint64_t now = 3600 * kSecond;
  const platform::Timebase ns{1, 1}, arm{125, 3};
  struct Case {
    const char* name;
    std::uint64_t timestamp;
    platform::Timebase timebase;
    std::optional<std::uint64_t> latency;
  } cases[] = {
      {"nanoseconds, 1 ms old", now - kMs, ns, kMs},
      {"nanoseconds, now", now, ns, 0},
      {"ticks of 125/3, 1 ms old", (now - kMs) / 125 * 3, arm, kMs},
      {"ticks, rounding of the division", (now - kMs) / 125 * 3 + 2, arm, kMs},
      {"nanoseconds in the future", now + 1, ns, std::nullopt},
      {"ticks in the future", (now + kMs) / 125 * 3, arm, std::nullopt},
      {"nanoseconds, just under 2 s", now - 2 * kSecond + 1, ns, 2 * kSecond - 1},
      {"nanoseconds, 2 s old", now - 2 * kSecond, ns, std::nullopt},
      {"ticks, 2 s old", (now - 2 * kSecond) / 125 * 3, arm, std::nullopt},
      {"zero", 0, arm, std::nullopt},
      {"ticks whose product passes 64 bits", UINT64_MAX / 2, {4294967295u, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(deliveryLatency(c.timestamp, now, c.timebase), c.latency);
  }
}

// Stats are listed as count, delivery sum, delivery max, handling sum, handling max, as the
// expected texts show. A count of zero or below reads as no events whatever the sums, zero
// handling leaves the handling part out, and averages are sum over count in milliseconds to three
// places: 3'000'001 / 3 ns gives 1.000 ms.
TEST(LatencyStatsTest, Summary) {
  struct Case {
    LatencyStats stats;
    const char* text;
  } cases[] = {
      {{0, 5, 5, 5, 5}, "no events"},
      {{-1, 0, 0, 0, 0}, "no events"},
      {{3, 3'000'001, 2'000'000, 0, 0}, "3 events, delivery avg 1.000 ms max 2.000 ms"},
      {{4, 10'000'000, 4'500'000, 4'000, 1'000},
       "4 events, delivery avg 2.500 ms max 4.500 ms, Tollwick's handling avg 0.001 ms max "
       "0.001 ms"},
      {{1, 1'234'567'890, 1'234'567'890, 0, 0},
       "1 events, delivery avg 1234.568 ms max 1234.568 ms"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.stats.summary(), c.text);
}

// stamped makes an event whose timestamp lies `age` nanoseconds before the virtual now.
struct LatencyTest : ::testing::Test {
  sim::SessionEvent stamped(platform::EventType type, std::uint64_t age) {
    return sim::SessionEvent(type, s.clock.uptimeNanos() - age);
  }
  std::vector<std::string> logged() { return s.log.messages(); }
  testing::TapSession s;
};

// Average of the batch: 99 events at 2 ms plus one at 4 ms is 202 ms over 100, so 2.020 ms.
TEST_F(LatencyTest, EveryHundredthWheelEventLogsABatch) {
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
  // Measuring is off by default, as WheelStatisticsOnlyWhenMeasuring shows.
  mouseTap.setMeasuresLatency(true);
  for (int i = 0; i < 99; ++i) {
    auto e = stamped(et::scrollWheel, 2 * kMs);
    mouseTap.handleEvent(et::scrollWheel, e);
  }
  // 3 s is past the two-second window.
  auto stale = stamped(et::scrollWheel, 3 * kSecond);
  mouseTap.handleEvent(et::scrollWheel, stale);  // not counted
  EXPECT_TRUE(logged().empty());
  EXPECT_EQ(mouseTap.latencyStats().count, 99);
  auto last = stamped(et::scrollWheel, 4 * kMs);
  mouseTap.handleEvent(et::scrollWheel, last);
  // On the virtual clock handling takes no time, so there is no handling part.
  EXPECT_EQ(logged(), std::vector<std::string>{"wheel: 100 events, delivery avg 2.020 ms max "
                                               "4.000 ms"});
  // Logging a batch resets the statistics, so the next event starts a new batch of its own.
  EXPECT_EQ(mouseTap.latencyStats().count, 0);
  EXPECT_EQ(mouseTap.latencyStats().deliveryMax, 0u);
  auto next = stamped(et::scrollWheel, kMs);
  mouseTap.handleEvent(et::scrollWheel, next);
  EXPECT_EQ(mouseTap.latencyStats().count, 1);
  EXPECT_EQ(mouseTap.latencyStats().delivery, kMs);
  EXPECT_EQ(logged().size(), 1u);
}

// Handling is timed from the callback's start to the end of the work: begun
// 2 or 4 µs before now, it averages 3 µs.
TEST_F(LatencyTest, TheWheelLineCarriesTheHandlingTimes) {
  // recordWheel is called directly with the start time, without measuring being switched on; each
  // delivery is start minus the event's time, 1 ms.
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
  const std::uint64_t now = s.clock.uptimeNanos();
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t start = now - (i % 2 ? 4'000 : 2'000);
    sim::SessionEvent e(et::scrollWheel, start - kMs);
    mouseTap.recordWheel(e, start);
  }
  EXPECT_EQ(logged(), std::vector<std::string>{
                          "wheel: 100 events, delivery avg 1.000 ms max 1.000 ms, Tollwick's "
                          "handling avg 0.003 ms max 0.004 ms"});
}

// 150 events, more than a batch, yet nothing is counted or logged.
TEST_F(LatencyTest, WheelStatisticsOnlyWhenMeasuring) {
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
  for (int i = 0; i < 150; ++i) {
    auto e = stamped(et::scrollWheel, kMs);
    mouseTap.handleEvent(et::scrollWheel, e);
  }
  EXPECT_EQ(mouseTap.latencyStats().count, 0);
  EXPECT_TRUE(logged().empty());
}

// The timebase must be set before the tap first reads it; 3 ms back in ticks of 125/3 is recovered
// as exactly 3 ms.
TEST_F(LatencyTest, TimeBaseTicksAreRecognisedAndTheTimeBaseIsReadOnce) {
  s.clock.setTimebase({125, 3});
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
  mouseTap.setMeasuresLatency(true);
  std::uint64_t ticks = (s.clock.uptimeNanos() - 3 * kMs) / 125 * 3;
  sim::SessionEvent e(et::scrollWheel, ticks);
  mouseTap.handleEvent(et::scrollWheel, e);
  EXPECT_EQ(mouseTap.latencyStats().count, 1);
  EXPECT_EQ(mouseTap.latencyStats().delivery, 3 * kMs);
  s.clock.setTimebase({1, 1});  // too late: kept from the first read
  EXPECT_EQ(s.timeBase.timebase().numer, 125u);
}

// moves advances the clock by `step` before each event, so consecutive events lie `step` apart,
// and requires the probe to handle each one.
struct ProbeTest : LatencyTest {
  // n motion events, each `step` later than the last, each `age` old.
  void moves(int n, std::uint64_t step, std::uint64_t age = kMs) {
    for (int i = 0; i < n; ++i) {
      s.clock.setVirtualNow(s.clock.uptimeNanos() + step);
      auto e = stamped(et::mouseMoved, age);
      EXPECT_TRUE(probe.handleEvent(et::mouseMoved, e));
    }
  }
  PointerProbe probe{s.server, s.threads, s.timeBase, s.logger};
};

// Rate is events over the span from the first to the last event: 1000 / 0.4995 s gives 2002. Steps
// of 500 ns would give about 2 million a second, capped at one million. The stale event lies
// outside the window and is not counted.
TEST_F(ProbeTest, ABatchOfAThousandGivesTheRateCappedAtAMillion) {
  moves(999, 500'000);
  auto stale = stamped(et::mouseMoved, 5 * kSecond);
  probe.handleEvent(et::mouseMoved, stale);
  EXPECT_TRUE(logged().empty());
  moves(1, 500'000);
  // 999 intervals of 0.5 ms from the first event: 0.4995 s.
  EXPECT_EQ(logged(), std::vector<std::string>{
                          "pointer: 1000 events, delivery avg 1.000 ms max 1.000 ms, 2002 events "
                          "a second"});
  s.log.clear();
  moves(1000, 500);  // 0.4995 ms in all
  EXPECT_EQ(logged(), std::vector<std::string>{
                          "pointer: 1000 events, delivery avg 1.000 ms max 1.000 ms, 1000000 "
                          "events a second"});
  s.log.clear();
  moves(1000, 300'000);  // 0.2997 s: 3336.67 a second, truncated
  EXPECT_EQ(logged(), std::vector<std::string>{
                          "pointer: 1000 events, delivery avg 1.000 ms max 1.000 ms, 3336 "
                          "events a second"});
  s.log.clear();
  // The largest latency of the batch, wherever it falls in it.
  moves(500, 500'000);
  // Delivery average of this batch: (500 × 1 + 3 + 499 × 2) ms / 1000 = 1.501 ms.
  moves(1, 500'000, 3 * kMs);
  moves(499, 500'000, 2 * kMs);
  EXPECT_EQ(logged(), std::vector<std::string>{
                          "pointer: 1000 events, delivery avg 1.501 ms max 3.000 ms, 2002 "
                          "events a second"});
}

TEST_F(ProbeTest, ListensToPointerMotionThroughItsOwnTap) {
  s.permissions.set(sim::Permission::accessibility, false);
  s.permissions.set(sim::Permission::inputMonitoring, true);
  // A second start adds no tap, and Input Monitoring alone is enough for a listen-only tap.
  probe.start();
  probe.start();
  ASSERT_TRUE(probe.currentTap());
  auto taps = s.server.taps();
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].mask, 0x80000E0u);
  EXPECT_TRUE(taps[0].listenOnly);
  EXPECT_EQ(taps[0].threadName, "Tollwick pointer probe");
  for (int i = 0; i < 1000; ++i) {
    s.clock.setVirtualNow(s.clock.uptimeNanos() + kMs);
    s.server.devices().moveMouse(1, 0);
  }
  // Waits for the probe's thread to handle all the motion before the log is read.
  s.server.awaitListeners();
  auto lines = logged();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "pointer probe on");
  // Motion from the simulated devices arrives with no age, and 999 intervals of 1 ms give 1001
  // events a second.
  EXPECT_EQ(lines[1],
            "pointer: 1000 events, delivery avg 0.000 ms max 0.000 ms, 1001 events a "
            "second");
  probe.stop();
}

// A refused start is final: granting Input Monitoring and starting again creates no tap and no
// thread and logs nothing more.
TEST_F(ProbeTest, ARefusedTapIsLoggedOnceAndNotRetried) {
  s.permissions.set(sim::Permission::accessibility, false);
  probe.start();
  s.permissions.set(sim::Permission::inputMonitoring, true);
  probe.start();
  EXPECT_FALSE(probe.currentTap());
  EXPECT_TRUE(s.server.taps().empty());
  EXPECT_EQ(s.threads.liveThreads(), 0);
  EXPECT_EQ(logged(), std::vector<std::string>{"pointer probe refused"});
}

}  // namespace
}  // namespace tollwick
