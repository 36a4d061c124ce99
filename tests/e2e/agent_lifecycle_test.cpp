// The agent binary as a person runs it: launch on a fresh session folder,
// drive it with the client, open it a second time, quit it.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

constexpr const char* kSwitches = "switches: Precision on, Scroll Wheel on, Buttons on";
constexpr const char* kPermissions = "permissions: tap=false inputMonitoring=false";
constexpr const char* kQuit = "quit: macOS' own pointer settings back=true";

using AgentLifecycle = SessionFolderFixture;

TEST_F(AgentLifecycle, LaunchesAnswersAndQuits) {
  auto agent = startAgent();
  ASSERT_TRUE(agent->started());
  ASSERT_TRUE(waitUntilReady(*agent));
  EXPECT_EQ(countMessage(agent->err(), kSwitches), 1);
  EXPECT_EQ(countMessage(systemLog(), kSwitches), 1);
  EXPECT_EQ(countMessage(agent->err(), kPermissions), 1);
  EXPECT_EQ(countMessage(systemLog(), kPermissions), 1);

  auto state = client({"state"});
  EXPECT_EQ(state.status, 0) << state.err;
  EXPECT_NE(state.out.find("status item: visible"), std::string::npos) << state.out;
  // Showing the Accessibility request brought Tollwick to the front.
  EXPECT_NE(state.out.find("frontmost: org.tollwick.Tollwick"), std::string::npos) << state.out;

  auto quit = client({"quit"});
  EXPECT_EQ(quit.status, 0) << quit.err;
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
  EXPECT_EQ(countMessage(agent->err(), kQuit), 1) << agent->err();
  EXPECT_EQ(countMessage(systemLog(), kQuit), 1);
  // Removed by the control server's destructor only: main has ended normally.
  EXPECT_FALSE(std::filesystem::exists(controlSocket()));
}

// The wheel path on the real clock: the tap thread rewrites a notch on its way
// to the frontmost application.
TEST_F(AgentLifecycle, LiveNotchReachesTheApplicationAsThreeLines) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  ASSERT_EQ(client({"grant", "accessibility"}).status, 0);
  ASSERT_TRUE(eventually([&] { return logged(*agent, "event tap on"); })) << agent->err();
  ASSERT_EQ(client({"app", "com.apple.Safari"}).status, 0);
  ASSERT_EQ(client({"scroll", "-1"}).status, 0);

  nlohmann::json events;
  EXPECT_TRUE(eventually([&] {
    events = clientJson({"events", "com.apple.Safari", "--json"});
    return !events.empty();
  }));
  ASSERT_EQ(events.size(), 1u) << events.dump(2);
  EXPECT_EQ(events[0]["fields"]["11"], -3);
  EXPECT_EQ(events[0]["fields"]["93"], -3.0);
  EXPECT_EQ(events[0]["fields"]["96"], -30);
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

// The second launch tells the first one it was opened again: the first shows
// its item (clearing "HiddenFromMenuBar", which the agent does not observe
// otherwise) and logs nothing new; the second exits at once.
TEST_F(AgentLifecycle, SecondLaunchReopensTheRunningAgent) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  auto hide = client({"defaults", "write", "HiddenFromMenuBar", "-bool", "true"});
  ASSERT_EQ(hide.status, 0) << hide.err;
  ASSERT_EQ(clientJson({"defaults", "read", "HiddenFromMenuBar", "--json"}), true);
  std::string before = agent->err();

  auto second = startAgent();
  EXPECT_EQ(second->wait(kDeadline), 0) << second->err();
  EXPECT_EQ(second->err(), "");
  EXPECT_TRUE(eventually([&] {
    return clientJson({"defaults", "read", "HiddenFromMenuBar", "--json"}) == false;
  }));
  EXPECT_EQ(clientJson({"state", "--json"})["statusItem"], "visible");
  EXPECT_TRUE(agent->running());
  EXPECT_EQ(agent->err(), before);

  ASSERT_TRUE(agent->signal(SIGTERM));
  EXPECT_EQ(agent->wait(kDeadline), 0);
}

// Agents launched at the same moment settle on one, every round: the others
// reopen it and end with 0. TOLLWICK_RACE_ROUNDS sets the rounds (200 to
// measure; the suite runs fewer).
TEST_F(AgentLifecycle, AgentsLaunchedTogetherSettleOnOne) {
  int rounds = 15;
  if (const char* asked = std::getenv("TOLLWICK_RACE_ROUNDS"))
    rounds = std::clamp(std::atoi(asked), 1, 10000);
  int unsettled = 0;
  std::string firstFailure;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::unique_ptr<Process>> agents;
    for (int i = 0; i < 3; ++i) agents.push_back(startAgent());
    auto ended = [&] {
      int n = 0;
      for (auto& agent : agents) n += !agent->running();
      return n;
    };
    eventually([&] { return ended() >= 2; }, kDeadline);
    std::string failure;
    Process* staying = nullptr;
    for (auto& agent : agents) {
      if (agent->running()) {
        if (staying) failure += "two agents run\n";
        staying = agent.get();
      } else if (agent->wait(kDeadline) != 0) {
        failure += "an agent ended with " + std::to_string(agent->wait(kDeadline).value_or(-1)) +
                   ": " + agent->err() + "\n";
      }
    }
    if (!staying) failure += "no agent runs\n";
    if (staying && (client({"quit"}).status != 0 || staying->wait(kDeadline) != 0))
      failure += "the one that stayed did not quit: " + staying->err() + "\n";
    if (!failure.empty() && unsettled++ == 0)
      firstFailure = "round " + std::to_string(round) + ": " + failure;
  }
  std::cout << "[ MEASURED ] " << rounds << " rounds of 3 agents at once: " << unsettled
            << " did not settle on exactly one\n";
  EXPECT_EQ(unsettled, 0) << firstFailure;
}

}  // namespace
}  // namespace tollwick::e2e
