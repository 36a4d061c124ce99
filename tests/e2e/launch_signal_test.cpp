// A termination signal at any moment of launch ends the agent: through its
// normal termination once it has started installing, never leaving it running.
#include <csignal>
#include <thread>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

int countPrefix(const std::string& log, const std::string& prefix) {
  int n = 0;
  for (auto& m : logMessages(log)) n += m.rfind(prefix, 0) == 0;
  return n;
}

using LaunchSignal = SessionFolderFixture;

TEST_F(LaunchSignal, ASignalAtAnyMomentOfLaunchEndsTheAgent) {
  // The moments a launch passes through, a fraction of a millisecond apart.
  for (int delayUs = 0; delayUs <= 40000; delayUs += 400) {
    SCOPED_TRACE(delayUs);
    auto agent = startAgent();
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    agent->signal(SIGTERM);
    auto status = agent->wait(kDeadline);
    ASSERT_TRUE(status) << "the agent survived SIGTERM";
    // Ended by the signal itself only before it had logged anything.
    EXPECT_TRUE(*status == 0 || *status == 128 + SIGTERM) << *status;
    std::string log = systemLog();
    EXPECT_EQ(countPrefix(log, "switches: "), countPrefix(log, "quit: "))
        << "a launched agent ended without its termination:\n"
        << log;
  }
}

}  // namespace
}  // namespace tollwick::e2e
