// The latency rule as a table: statistics, event and now in, statistics and
// whether a batch is full out, with no tap and no thread.
#include "input/latency_rule.h"

#include <gtest/gtest.h>

#include "sim/events/session_event.h"

namespace tollwick {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kNow = 100'000 * kMs;

TEST(LatencyRuleTest, CountsDeliveryAndHandlingAndSaysWhenABatchIsFull) {
  struct Case {
    const char* name;
    std::int64_t countBefore;
    std::uint64_t age;       // of the event at `start`
    std::uint64_t handling;  // from start to now
    bool full;
    std::int64_t countAfter;
    std::uint64_t deliveryMax;
  };
  const Case cases[] = {
      {"the first", 0, 2 * kMs, 3'000, false, 1, 2 * kMs},
      {"the hundredth fills the batch", 99, kMs, 0, true, 100, kMs},
      {"older than 2 s is not counted", 5, 3'000 * kMs, 0, false, 5, 0},
  };
  for (const Case& c : cases) {
    LatencyStats stats;
    stats.count = c.countBefore;
    const std::uint64_t start = kNow - c.handling;
    sim::SessionEvent event(platform::event_type::scrollWheel, start - c.age);
    EXPECT_EQ(LatencyRule::record(stats, event, start, kNow, {1, 1}), c.full) << c.name;
    EXPECT_EQ(stats.count, c.countAfter) << c.name;
    EXPECT_EQ(stats.deliveryMax, c.deliveryMax) << c.name;
    EXPECT_EQ(stats.handlingMax, c.countAfter > c.countBefore ? c.handling : 0) << c.name;
  }
}

}  // namespace
}  // namespace tollwick
