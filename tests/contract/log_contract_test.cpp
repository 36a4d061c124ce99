// The system log: levels, what is enabled, the agent's format specifiers and
// the length cap.
#include <string>
#include <utility>
#include <vector>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

using platform::LogLevel;

// readLog keeps only lines from this subsystem, so messages from other loggers are not counted.
constexpr const char* kSubsystem = "org.tollwick.contract";

TEST_F(ContractTest, InfoAndErrorAreEnabledAndDebugIsOffByDefault) {
  auto logger = platform().log.makeLogger(kSubsystem, "Tollwick");
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(logger->isEnabled(LogLevel::info));
  EXPECT_TRUE(logger->isEnabled(LogLevel::error));
  EXPECT_FALSE(logger->isEnabled(LogLevel::debug));
}

// Five messages are sent and four are expected, because debug is not enabled. The last one is
// three times the cap and must come back cut to exactly kMaxLogMessage bytes.
TEST_F(ContractTest, MessagesKeepTheirLevelTheAgentsSpecifiersAndAreCut) {
  auto logger = platform().log.makeLogger(kSubsystem, "Tollwick");
  logger->info("switches: %{public}s", {"Precision on"});
  logger->log(LogLevel::error, "quit: macOS' own pointer settings back=%{bool}d", {false});
  logger->info("pointer: %{public}s, %ld events a second, %.3f ms", {"on", 125L, 0.12345});
  logger->debug("not enabled: %{public}s", {"never"});
  logger->info("%{public}s", {std::string(3 * platform::kMaxLogMessage, 'x')});

  std::vector<std::pair<LogLevel, std::string>> messages;
  CONTRACT_PLAY(backend().readLog(kSubsystem, messages));
  ASSERT_EQ(messages.size(), 4u);
  // The messages are compared by position, so they must come back in the order they were sent.
  EXPECT_EQ(messages[0], std::make_pair(LogLevel::info, std::string("switches: Precision on")));
  EXPECT_EQ(messages[1],
            std::make_pair(LogLevel::error, std::string("quit: macOS' own pointer settings "
                                                        "back=false")));
  EXPECT_EQ(messages[2].second, "pointer: on, 125 events a second, 0.123 ms");
  EXPECT_EQ(messages[3].second, std::string(platform::kMaxLogMessage, 'x'));
}

}  // namespace
}  // namespace tollwick::contract
