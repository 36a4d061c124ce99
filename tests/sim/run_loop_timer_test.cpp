// A session run loop's timer on the virtual clock: it fires on the loop's own
// thread, at its due times, and the clock's move waits for it.
#include "sim/runtime/run_loop_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/runtime/session_clock.h"
#include "sim/runtime/session_threads.h"
#include "tests/helpers/tap_session.h"

namespace tollwick::sim {
namespace {

constexpr std::uint64_t kMilli = 1'000'000;

struct Firing {
  std::string thread;
  std::uint64_t at;
};

struct RunLoopTimerTest : ::testing::Test {
  RunLoopTimerTest() {
    auto ready = threads.makeSemaphore(0);
    threads.start("timers", platform::QualityOfService::utility, [this, ready] {
      loop = threads.currentRunLoop();
      // Signalled from inside run(): the loop runs once the wait returns.
      loop->perform([ready] { ready->signal(); });
      loop->run();
    });
    ready->wait();
  }
  ~RunLoopTimerTest() override { threads.joinAll(); }

  // A timer whose block notes where and when it ran.
  std::shared_ptr<platform::Task> addTimer(std::uint64_t interval) {
    return loop->addTimer(interval, [this] {
      auto info = SessionThreads::current();
      firings.push_back({info ? info->name : "", clock.continuousNanos()});
    });
  }
  void moveBy(std::uint64_t nanos) { clock.setVirtualNow(clock.continuousNanos() + nanos); }

  SessionClock clock{SessionClock::Mode::virtualTime};
  SessionThreads threads{clock};
  std::shared_ptr<platform::RunLoop> loop;
  // Written on the loop's thread while the clock's move waits for it.
  std::vector<Firing> firings;
};

TEST_F(RunLoopTimerTest, FiresOnItsThreadAtItsDueTimesAndTheMoveWaitsForIt) {
  const std::uint64_t start = clock.continuousNanos();
  auto timer = addTimer(10 * kMilli);
  moveBy(9 * kMilli);
  EXPECT_TRUE(firings.empty()) << "first due one interval on";
  moveBy(26 * kMilli);
  ASSERT_EQ(firings.size(), 3u);
  for (std::size_t i = 0; i < firings.size(); ++i) {
    EXPECT_EQ(firings[i].thread, "timers");
    EXPECT_EQ(firings[i].at, start + (i + 1) * 10 * kMilli) << "at its time, not the move's end";
  }

  timer->cancel();
  EXPECT_TRUE(timer->isCancelled());
  moveBy(100 * kMilli);
  EXPECT_EQ(firings.size(), 3u);
}

// Time asleep: the firings missed run once, late, and the next keep the pace.
TEST_F(RunLoopTimerTest, FiringsMissedAsleepRunOnce) {
  const std::uint64_t start = clock.continuousNanos();
  auto timer = addTimer(10 * kMilli);
  clock.sleepFor(3600'000 * kMilli);
  moveBy(1);
  ASSERT_EQ(firings.size(), 1u);
  moveBy(10 * kMilli);
  ASSERT_EQ(firings.size(), 2u);
  EXPECT_EQ((firings[1].at - start) % (10 * kMilli), 0u);
  timer->cancel();
}

// A loop that has ended fires nothing, and the clock does not wait for it.
TEST_F(RunLoopTimerTest, AnEndedLoopsTimerFiresNoMore) {
  auto timer = addTimer(10 * kMilli);
  loop->stop();
  threads.joinAll();
  moveBy(50 * kMilli);
  EXPECT_TRUE(firings.empty());
  EXPECT_FALSE(timer->isCancelled());
}

// As CFRunLoopRun: a loop whose sources are gone runs on while a timer is on,
// and ends when the last one is cancelled.
TEST_F(RunLoopTimerTest, ALoopRunsWhileATimerIsOn) {
  auto timer = addTimer(10 * kMilli);
  auto* sessionLoop = dynamic_cast<ThreadRunLoop*>(loop.get());
  ASSERT_NE(sessionLoop, nullptr);
  sessionLoop->stopWhenEmpty();
  // A loop that had stopped would have run at most the first firing, as it wound down.
  moveBy(10 * kMilli);
  moveBy(10 * kMilli);
  EXPECT_EQ(firings.size(), 2u);
  timer->cancel();
  EXPECT_TRUE(testing::eventually([&] { return !sessionLoop->isRunning(); }));
}

}  // namespace
}  // namespace tollwick::sim
