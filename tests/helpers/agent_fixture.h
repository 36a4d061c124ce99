// An agent on a fresh simulated session with the virtual clock, launched the
// way the entry point launches it. Main thread is the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/tollwick_app.h"
#include "sim/session.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::testing {

inline constexpr std::uint64_t kMillis = 1'000'000;
inline constexpr std::uint64_t kSeconds = 1'000'000'000;

class AgentFixture : public ::testing::Test {
 protected:
  AgentFixture() { makeSession(); }
  ~AgentFixture() override {
    // The agent stops its own threads as it goes, before the session.
    agent.reset();
    session.reset();
  }

  void makeSession() {
    sim::SessionOptions options;
    options.home = home.path().string();
    options.onExit = [this](int status) { exitStatus = status; };
    session = std::make_unique<sim::Session>(options);
  }

  // Launches the agent; loginItem says how the system started it.
  void launch(bool loginItem = false) {
    session->appleEvents.setLaunchedAsLoginItem(loginItem);
    session->appleEvents.setHandlingLaunch(true);
    agent = runTollwick(session->platform());
    session->appleEvents.setHandlingLaunch(false);
    session->drain();
  }

  // Ends the agent's process as quitting does, keeping the machine.
  void quitAndRestartSession() {
    session->application.terminate();
    agent.reset();
    session.reset();
    makeSession();
  }

  std::vector<std::string> messages() const { return session->log.messages(); }
  int count(const std::string& message) const {
    auto all = messages();
    return int(std::count(all.begin(), all.end(), message));
  }
  void clearLog() { session->log.clear(); }

  testutil::TempFolder home;
  std::unique_ptr<sim::Session> session;
  std::unique_ptr<AppDelegate> agent;
  std::optional<int> exitStatus;
};

}  // namespace tollwick::testing
