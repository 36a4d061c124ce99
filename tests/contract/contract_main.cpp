// The contract suite's entry point. SIGHUP, the signal the suite sends
// itself, is held back before any thread exists, as the agent holds its
// termination signals from its first line: so a signal test finds it waiting,
// and no thread dies of it. SIGINT and SIGTERM still stop the suite.
#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>

int main(int argc, char** argv) {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
