// A fresh session folder per test, with the real `tollwick` and
// `tollwick-session` binaries run on it through TOLLWICK_HOME. Test thread
// only; the folder and every child still running go when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/process.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::e2e {

// Generous: the sanitizer builds are slow.
inline constexpr std::chrono::milliseconds kDeadline{10000};
inline constexpr std::chrono::milliseconds kClientDeadline{30000};

// The messages of the complete log lines
// "<stamp> <process>[pid] <Level> [subsystem:category] message".
inline std::vector<std::string> logMessages(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line still being written
    std::string line = text.substr(at, end - at);
    at = end + 1;
    std::size_t tag = line.find("> [");
    std::size_t close = tag == std::string::npos ? tag : line.find("] ", tag);
    if (close != std::string::npos) out.push_back(line.substr(close + 2));
  }
  return out;
}

inline int countMessage(const std::string& text, const std::string& message) {
  int n = 0;
  for (auto& m : logMessages(text)) n += m == message;
  return n;
}

class SessionFolderFixture : public ::testing::Test {
 protected:
  std::string home() const { return home_.empty() ? root_.file("home") : home_; }
  // Runs the binaries on another session folder from now on.
  void useHome(std::string path) { home_ = std::move(path); }
  std::string scratchFolder() const { return root_.path().string(); }
  std::string systemLog() const { return readFile(home() + "/system.log"); }
  std::string controlSocket() const { return home() + "/.session/control.sock"; }

  std::unique_ptr<Process> startAgent(std::vector<std::string> args = {}) {
    auto name = scratch("tollwick");
    return std::make_unique<Process>(TOLLWICK_BIN, std::move(args), env(), name + ".out",
                                     name + ".err");
  }

  // A client left running while the test goes on.
  std::unique_ptr<Process> startClient(const std::vector<std::string>& args) {
    auto name = scratch("client");
    return std::make_unique<Process>(TOLLWICK_SESSION_BIN, args, env(), name + ".out",
                                     name + ".err");
  }

  // A long scripted session (guided measurements under the sanitizers) may
  // need a deadline of its own.
  Process::Finished client(const std::vector<std::string>& args,
                           std::chrono::milliseconds deadline = kClientDeadline) {
    return Process::run(TOLLWICK_SESSION_BIN, args, env(), scratch("client"), deadline);
  }

  // A client run from `folder`, as a person who has gone there.
  Process::Finished clientIn(const std::string& folder, const std::vector<std::string>& args) {
    return Process::run(TOLLWICK_SESSION_BIN, args, env(), scratch("client"), kClientDeadline,
                        folder);
  }

  nlohmann::json clientJson(const std::vector<std::string>& args) {
    auto r = client(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
  }

  // The agent has logged `message` both on its stderr and in system.log.
  bool logged(const Process& agent, const std::string& message) {
    return countMessage(agent.err(), message) > 0 && countMessage(systemLog(), message) > 0;
  }

  // Launched and answering: the permissions line comes after the control
  // socket is up.
  ::testing::AssertionResult waitUntilReady(const Process& agent) {
    if (eventually([&] { return logged(agent, "permissions: tap=false inputMonitoring=false"); },
                   kDeadline))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the agent did not come up; its stderr:\n"
                                         << agent.err();
  }

 private:
  std::map<std::string, std::string> env() const { return {{"TOLLWICK_HOME", home()}}; }
  std::string scratch(const std::string& what) {
    return root_.file(what + "-" + std::to_string(++runs_));
  }

  testutil::TempFolder root_;
  std::string home_;
  int runs_ = 0;
};

}  // namespace tollwick::e2e
