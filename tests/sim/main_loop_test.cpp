#include "sim/runtime/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/runtime/settle_hooks.h"

namespace tollwick::sim {
namespace {

constexpr std::uint64_t ms = 1'000'000;

struct MainLoopTest : ::testing::Test {
  SessionClock clock{SessionClock::Mode::virtualTime};
  MainLoop loop{clock};
  std::vector<std::string> ran;
};

// What other threads were handed is settled before each task runs and before
// the clock moves: a task never looks at half-done work. Once the hooks go,
// nothing calls the settle any more (it may settle receivers already gone).
TEST_F(MainLoopTest, SettlesBeforeEachTaskAndBeforeTheClockMovesWhileHooked) {
  int settles = 0;
  std::vector<int> seen;
  {
    SettleHooks hooks(clock, &loop, [&] { ++settles; });
    loop.async([&] { seen.push_back(settles); });
    loop.async([&] { seen.push_back(settles); });
    loop.drain();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    const int before = settles;
    clock.setVirtualNow(clock.continuousNanos() + ms);
    EXPECT_EQ(settles, before + 1);
    clock.setVirtualNow(clock.continuousNanos());  // not moving: nothing to settle
    EXPECT_EQ(settles, before + 1);
  }
  const int unhooked = settles;
  loop.async([&] { seen.push_back(settles); });
  loop.advance(ms);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(settles, unhooked);
}

TEST_F(MainLoopTest, AdvanceRunsDueTasksInOrderAtTheirTime) {
  std::uint64_t start = clock.uptimeNanos();
  std::vector<std::uint64_t> at;
  loop.after(30 * ms, [&] { ran.push_back("c"), at.push_back(clock.uptimeNanos() - start); });
  loop.after(10 * ms, [&] { ran.push_back("a"), at.push_back(clock.uptimeNanos() - start); });
  loop.after(10 * ms, [&] { ran.push_back("b"), at.push_back(clock.uptimeNanos() - start); });
  loop.advance(20 * ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  loop.advance(20 * ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(at, (std::vector<std::uint64_t>{10 * ms, 10 * ms, 30 * ms}));
  EXPECT_EQ(clock.uptimeNanos() - start, 40 * ms);
}

TEST_F(MainLoopTest, TasksQueuedWhileDrainingRunInTheSameDrain) {
  loop.async([&] {
    ran.push_back("first");
    loop.async([&] { ran.push_back("second"); });
  });
  EXPECT_TRUE(ran.empty());
  loop.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace tollwick::sim
