// The session's threads: a run loop is kept only while someone holds it.
#include "sim/runtime/session_threads.h"

#include <gtest/gtest.h>

namespace tollwick::sim {
namespace {

TEST(SessionThreadsTest, RunLoopsOfEndedThreadsAreLetGo) {
  SessionThreads threads;
  auto held = std::make_shared<std::shared_ptr<platform::RunLoop>>();
  auto made = threads.makeSemaphore(0);
  threads.start("kept", platform::QualityOfService::utility, [&threads, held, made] {
    *held = threads.currentRunLoop();
    made->signal();
  });
  made->wait();
  // One thread after another, each making its run loop and ending.
  for (int i = 0; i < 200; ++i) {
    threads.start("passing", platform::QualityOfService::utility, [&threads, made] {
      threads.currentRunLoop();
      made->signal();
    });
    made->wait();
  }
  // The held loop stays; of the 200 ended ones at most the last few remain.
  EXPECT_GE(threads.runLoopsKept(), 1u);
  EXPECT_LT(threads.runLoopsKept(), 20u);
  threads.joinAll();
  EXPECT_EQ(threads.runLoopsKept(), 0u);
}

}  // namespace
}  // namespace tollwick::sim
