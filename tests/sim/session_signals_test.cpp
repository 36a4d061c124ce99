// Real termination signals reach a resumed source through the signal queue,
// never through a handler that interrupts whichever thread the kernel picks.
#include "sim/runtime/session_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <thread>

#include "sim/runtime/main_loop.h"

namespace tollwick::sim {
namespace {

bool blockedInThisThread(int signo) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signo) == 1;
}

// Each case runs in its own process (ctest); the mask and disposition are put
// back, and a signal no source took is drained, so nothing outlives the test.
struct SessionSignalsTest : ::testing::Test {
  void SetUp() override {
    pthread_sigmask(SIG_BLOCK, nullptr, &savedMask);
    sigaction(SIGTERM, nullptr, &savedAction);
    SessionSignals::blockTermination();
    loop.bindToCurrentThread();
  }
  void TearDown() override {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    const timespec none{0, 0};
    while (sigtimedwait(&term, nullptr, &none) == SIGTERM) {
    }
    sigaction(SIGTERM, &savedAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
  }
  // Runs the main loop until a source's handler stops it, or 10 s pass.
  bool runUntilHandled() {
    bool timedOut = false;
    auto deadline = loop.after(10'000'000'000, [&] {
      timedOut = true;
      loop.stop();
    });
    loop.run();
    deadline->cancel();
    return !timedOut;
  }

  sigset_t savedMask;
  struct sigaction savedAction {};
  SessionClock clock{SessionClock::Mode::real};
  MainLoop loop{clock};
  SessionSignals signals{loop, true};
  int handled = 0;
};

// A handler may land in a thread parked in a raw futex wait; under a runtime
// that defers handlers to the thread's next library call (ThreadSanitizer), an
// idle thread never runs it and the signal is lost. So a resumed source leaves
// the signal blocked, here and in the threads started from here later.
TEST_F(SessionSignalsTest, AResumedSourceLeavesTheSignalBlockedInEveryThread) {
  signals.ignore(SIGTERM);
  auto source = signals.makeSource(SIGTERM, [&] {
    ++handled;
    loop.stop();
  });
  source->resume();
  EXPECT_TRUE(blockedInThisThread(SIGTERM));
  bool blockedInLaterThread = false;
  std::thread([&] { blockedInLaterThread = blockedInThisThread(SIGTERM); }).join();
  EXPECT_TRUE(blockedInLaterThread);

  kill(getpid(), SIGTERM);
  ASSERT_TRUE(runUntilHandled()) << "the signal never reached its source";
  EXPECT_EQ(handled, 1);
}

// A signal sent during launch, before the source exists, waits for it.
TEST_F(SessionSignalsTest, ASignalSentBeforeTheSourceResumesReachesItAfterwards) {
  kill(getpid(), SIGTERM);
  signals.ignore(SIGTERM);
  auto source = signals.makeSource(SIGTERM, [&] {
    ++handled;
    loop.stop();
  });
  source->resume();
  ASSERT_TRUE(runUntilHandled()) << "the early signal was lost";
  EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace tollwick::sim
