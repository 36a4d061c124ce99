// Time, the main queue, threads with their run loops, semaphores and signal
// sources.
#include <unistd.h>

#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

using platform::QualityOfService;

TEST_F(ContractTest, MainQueueRunsBlocksInOrderAndTimersWhenDue) {
  auto& queue = platform().mainQueue;
  EXPECT_TRUE(queue.isMainThread());
  std::vector<std::string> ran;
  bool allOnMain = true;
  auto note = [&](std::string what) {
    return [&, what] {
      allOnMain = allOnMain && queue.isMainThread();
      ran.push_back(what);
    };
  };
  queue.after(30 * kMilli, note("after 30"));
  auto cancelled = queue.after(5 * kMilli, note("cancelled"));
  queue.after(10 * kMilli, note("after 10"));
  queue.after(50 * kMilli, note("after 50"));
  std::shared_ptr<platform::Task> repeating;
  int repeats = 0;
  repeating = queue.every(20 * kMilli, [&] {
    note("every 20")();
    if (++repeats == 2) repeating->cancel();
  });
  queue.async(note("async 1"));
  queue.async(note("async 2"));
  cancelled->cancel();
  EXPECT_TRUE(cancelled->isCancelled());
  EXPECT_TRUE(ran.empty()) << "blocks wait for the main queue's next turn";

  ASSERT_TRUE(runMainUntil([&] { return ran.size() == 7; }));
  runMainUntil([] { return false; }, 50 * kMilli);  // nothing more falls due
  EXPECT_EQ(ran, (std::vector<std::string>{"async 1", "async 2", "after 10", "every 20", "after 30",
                                           "every 20", "after 50"}));
  EXPECT_TRUE(allOnMain);
  EXPECT_TRUE(repeating->isCancelled());
}

// Uptime stands still while the machine sleeps; the continuous clock, wall
// time and delayed main-queue work go on. Both clocks of a backend keep it.
template <typename Fixture>
void sleepKeepsTheClocks(Fixture& test) {
  auto& p = test.platform();
  const auto timebase = p.clock.timebase();
  EXPECT_GT(timebase.numer, 0u);
  EXPECT_GT(timebase.denom, 0u);
  EXPECT_GT(p.clock.wallSeconds(), 1.7e9) << "seconds since 1970";
  bool ran = false;
  p.mainQueue.after(kSecond / 2, [&] { ran = true; });
  const auto uptime = p.clock.uptimeNanos();
  const auto continuous = p.clock.continuousNanos();
  const auto wall = p.clock.wallSeconds();

  CONTRACT_PLAY(test.backend().sleepMachine(3600 * kSecond));
  EXPECT_GE(p.clock.uptimeNanos(), uptime) << "never backwards";
  EXPECT_LT(p.clock.uptimeNanos() - uptime, kSecond);
  EXPECT_GE(p.clock.continuousNanos() - continuous, 3600 * kSecond);
  EXPECT_LT(p.clock.continuousNanos() - continuous, 3601 * kSecond);
  EXPECT_GE(p.clock.wallSeconds() - wall, 3600.0);
  EXPECT_LT(p.clock.wallSeconds() - wall, 3601.0);
  // Due while asleep: runs at once on waking, with no time to wait.
  EXPECT_TRUE(test.runMainUntil([&] { return ran; }, kSecond / 10));
}

TEST_F(ContractTest, UptimeStandsStillAsleepAndTheContinuousClockDoesNot) {
  sleepKeepsTheClocks(*this);
}

TEST_F(RealTimeContractTest, UptimeStandsStillAsleepAndTheContinuousClockDoesNot) {
  sleepKeepsTheClocks(*this);
}

// What a started thread saw, handed back through the semaphore handshake.
struct Started {
  std::shared_ptr<platform::Semaphore> ready;
  ThreadTraits traits;
};

TEST_F(RealTimeContractTest, ThreadsRunWithTheirNameAndQualityOfService) {
  auto& threads = platform().threads;
  struct Case {
    std::string name;
    QualityOfService qos;
  };
  // macOS keeps names up to 63 bytes: the agent's longest is beyond 15.
  const Case cases[] = {{"Tollwick measurement: pointer", QualityOfService::userInteractive},
                        {"Tollwick contract utility", QualityOfService::utility}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto started = std::make_shared<Started>();
    started->ready = threads.makeSemaphore(0);
    threads.start(c.name, c.qos, [started] {
      started->traits = currentThreadTraits();
      started->ready->signal();
    });
    started->ready->wait();
    EXPECT_EQ(started->traits.name, c.name);
    EXPECT_EQ(started->traits.qos, static_cast<int>(c.qos));
  }
}

// A run loop runs only while it holds a source: on macOS, CFRunLoopRun returns
// at once from a mode without one. A HID manager scheduled on it is one, as
// in the measurement's collector.
struct LoopThread {
  std::shared_ptr<platform::Semaphore> ready;
  std::shared_ptr<platform::Semaphore> go;
  std::shared_ptr<platform::Semaphore> ended;
  std::shared_ptr<platform::RunLoop> runLoop;
  std::unique_ptr<platform::HidManager> source;
  bool postedFromThreadRanOnMain = false;
};

void startLoopThread(platform::Platform& p, const std::shared_ptr<LoopThread>& t) {
  t->ready = p.threads.makeSemaphore(0);
  t->go = p.threads.makeSemaphore(0);
  t->ended = p.threads.makeSemaphore(0);
  t->source = p.hid.createManager();
  p.threads.start("Tollwick contract loop", QualityOfService::userInteractive, [t, &p] {
    t->runLoop = p.threads.currentRunLoop();
    t->source->scheduleWithRunLoop(t->runLoop, platform::RunLoopMode::defaultMode);
    // The starter goes on only once the run loop is known.
    t->ready->signal();
    t->go->wait();
    t->runLoop->run();
    p.mainQueue.async([t, &p] { t->postedFromThreadRanOnMain = p.mainQueue.isMainThread(); });
    t->ended->signal();
  });
  t->ready->wait();
}

TEST_F(RealTimeContractTest, AThreadsRunLoopPerformsWorkUntilStopped) {
  auto& p = platform();
  auto t = std::make_shared<LoopThread>();
  startLoopThread(p, t);
  ASSERT_NE(t->runLoop, nullptr);
  t->go->signal();
  auto performed = p.threads.makeSemaphore(0);
  auto performedOffMain = std::make_shared<bool>(false);
  t->runLoop->perform([performed, performedOffMain, &p] {
    *performedOffMain = !p.mainQueue.isMainThread();
    performed->signal();
  });
  performed->wait();
  EXPECT_TRUE(*performedOffMain);
  t->source->unscheduleFromRunLoop(t->runLoop, platform::RunLoopMode::defaultMode);
  t->runLoop->stop();
  t->ended->wait();
  EXPECT_TRUE(runMainUntil([&] { return t->postedFromThreadRanOnMain; }))
      << "work handed to the main queue from the thread runs on the main thread";
}

TEST_F(RealTimeContractTest, ARunLoopStoppedAndEmptiedBeforeItRunsReturns) {
  auto& p = platform();
  auto t = std::make_shared<LoopThread>();
  startLoopThread(p, t);
  // What stopping a tap thread does before its loop ran: the last source
  // goes, then the stop (which macOS forgets on a loop not running).
  t->source->unscheduleFromRunLoop(t->runLoop, platform::RunLoopMode::defaultMode);
  t->runLoop->stop();
  t->go->signal();
  t->ended->wait();  // a run() that never returned would hang here
}

// A run loop's timer runs its block on the loop's thread, interval after
// interval, and never again once cancelled (here by its own third run).
TEST_F(RealTimeContractTest, ARunLoopsTimerRunsOnItsThreadUntilCancelled) {
  auto& p = platform();
  auto t = std::make_shared<LoopThread>();
  startLoopThread(p, t);
  t->go->signal();
  struct Fired {
    std::mutex mutex;
    std::shared_ptr<platform::Task> timer;  // mutex
    std::vector<std::string> threads;       // mutex
  };
  auto fired = std::make_shared<Fired>();
  auto timer = t->runLoop->addTimer(5 * kMilli, [fired] {
    std::lock_guard hold(fired->mutex);
    fired->threads.push_back(currentThreadTraits().name);
    if (fired->threads.size() == 3) fired->timer->cancel();
  });
  ASSERT_NE(timer, nullptr);
  {
    std::lock_guard hold(fired->mutex);
    fired->timer = timer;
  }
  EXPECT_TRUE(runMainUntil([&] {
    std::lock_guard hold(fired->mutex);
    return fired->threads.size() == 3;
  }));
  runMainUntil([] { return false; }, 50 * kMilli);  // ten intervals more
  EXPECT_TRUE(timer->isCancelled());
  {
    std::lock_guard hold(fired->mutex);
    EXPECT_EQ(fired->threads, std::vector<std::string>(3, "Tollwick contract loop"));
  }
  t->source->unscheduleFromRunLoop(t->runLoop, platform::RunLoopMode::defaultMode);
  t->runLoop->stop();
  t->ended->wait();
}

TEST_F(RealTimeContractTest, ASignalThatArrivedDuringStartUpIsDeliveredOnceTheSourceResumes) {
  auto& p = platform();
  // Sent before the source exists, while the signal is held back as it is
  // from the agent's first line on.
  ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
  p.signals.ignore(SIGHUP);
  int handled = 0;
  bool onMain = false;
  auto source = p.signals.makeSource(SIGHUP, [&] {
    ++handled;
    onMain = p.mainQueue.isMainThread();
  });
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(runMainUntil([&] { return handled > 0; }, 100 * kMilli))
      << "nothing is delivered before the source resumes";
  source->resume();
  ASSERT_TRUE(runMainUntil([&] { return handled > 0; }));
  EXPECT_TRUE(onMain);
  runMainUntil([] { return false; }, 100 * kMilli);
  EXPECT_EQ(handled, 1);

  // And one sent while it runs, once.
  ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
  ASSERT_TRUE(runMainUntil([&] { return handled == 2; }));
  runMainUntil([] { return false; }, 100 * kMilli);
  EXPECT_EQ(handled, 2);
}

}  // namespace
}  // namespace tollwick::contract
