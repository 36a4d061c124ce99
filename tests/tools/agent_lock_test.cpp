#include "tools/agent_lock.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/helpers/temp_folder.h"

namespace tollwick::tools {
namespace {

// The lock is held while its owner lives and is free the moment it goes, not
// only when the process ends.
TEST(AgentLockTest, IsHeldWhileTheOwnerLivesAndFreeOnceItGoes) {
  testutil::TempFolder home;
  const std::string path = home.file("agent.lock");
  std::optional<AgentLock> first = takeAgentLock(path);
  ASSERT_EQ(first->outcome, AgentLock::Outcome::taken) << first->error;
  EXPECT_TRUE(agentLockHeld(path));
  EXPECT_EQ(takeAgentLock(path).outcome, AgentLock::Outcome::held);

  first.reset();
  EXPECT_FALSE(agentLockHeld(path));
  EXPECT_EQ(takeAgentLock(path).outcome, AgentLock::Outcome::taken);
}

}  // namespace
}  // namespace tollwick::tools
