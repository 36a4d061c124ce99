// The live agent over a long use and a long rest: 200,000 wheel notches leave
// its memory where it stood after the first 10,000, with no thread or tap
// added; at rest none of its threads wakes.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

// A number from /proc/PID[/task/TID]/status, e.g. "VmRSS" (kB); -1 when missing.
long statusField(const std::string& statusPath, const std::string& field) {
  std::ifstream in(statusPath);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

std::vector<std::string> tasks(pid_t pid) {
  std::vector<std::string> out;
  // The process may end while its threads are listed: then the list stops.
  std::error_code gone;
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", gone), end;
       !gone && it != end; it.increment(gone))
    out.push_back(it->path().string());
  return out;
}

// Every time a thread of the process went to sleep or was put off the CPU.
long wakeUps(pid_t pid) {
  long n = 0;
  for (const auto& task : tasks(pid))
    n += statusField(task + "/status", "voluntary_ctxt_switches") +
         statusField(task + "/status", "nonvoluntary_ctxt_switches");
  return n;
}

class Soak : public SessionFolderFixture {
 protected:
  void SetUp() override {
#ifdef TOLLWICK_SANITIZED
    GTEST_SKIP() << "a sanitizer's quarantine and runtime threads hide the agent's own memory "
                    "and wake-ups; the plain build runs this";
#endif
  }
  std::unique_ptr<Process> startScrolling() {
    auto agent = startAgent();
    EXPECT_TRUE(waitUntilReady(*agent));
    EXPECT_EQ(client({"grant", "accessibility"}).status, 0);
    EXPECT_TRUE(eventually([&] { return logged(*agent, "event tap on"); })) << agent->err();
    EXPECT_EQ(client({"app", "com.apple.Safari"}).status, 0);
    return agent;
  }
  void scroll(int notches) {
    for (; notches > 0; notches -= 1000)
      ASSERT_EQ(client({"scroll", std::to_string(std::min(notches, 1000))}).status, 0);
  }
};

TEST_F(Soak, TwoHundredThousandNotchesKeepMemoryThreadsAndTapsWhereTheyWere) {
  auto agent = startScrolling();
  const std::string status = "/proc/" + std::to_string(agent->pid()) + "/status";
  scroll(10'000);
  long rss = statusField(status, "VmRSS");
  long threads = statusField(status, "Threads");
  auto taps = clientJson({"taps", "--json"});
  ASSERT_GT(rss, 0);

  scroll(190'000);
  EXPECT_LE(statusField(status, "VmRSS") - rss, 2048) << "kB after 10,000: " << rss;
  EXPECT_EQ(statusField(status, "Threads"), threads);
  EXPECT_EQ(clientJson({"taps", "--json"}), taps);
  auto events = client({"events", "com.apple.Safari"});
  EXPECT_NE(events.out.find("com.apple.Safari received 200000 events (the last 1000 kept)"),
            std::string::npos)
      << events.out.substr(0, 200);
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

// No timer, no polling thread: ten seconds of rest wake nothing, the wheel
// tap's thread included.
TEST_F(Soak, AtRestNoThreadWakes) {
  auto agent = startScrolling();
  scroll(10);
  // Let the delayed work of the commands (an apply half a second after the
  // accessibility notification) run and every thread go back to sleep.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  long before = wakeUps(agent->pid());
  auto threads = tasks(agent->pid()).size();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  EXPECT_EQ(wakeUps(agent->pid()) - before, 0);
  EXPECT_EQ(tasks(agent->pid()).size(), threads);
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

}  // namespace
}  // namespace tollwick::e2e
