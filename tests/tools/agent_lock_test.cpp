#include "tools/agent_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "tests/helpers/descriptors.h"
#include "tests/helpers/temp_folder.h"
#include "tools/control_client.h"

namespace tollwick::tools {
namespace {

namespace fs = std::filesystem;

class AgentLockTest : public ::testing::Test {
 protected:
  AgentLockTest() { fs::create_directories(folder.stateFolder); }
  testutil::TempFolder home;
  sim::SessionFolder folder{home.path().string()};
};

// The lock is held while its owner lives and is free the moment it goes, not
// only when the process ends; its holder listens on the control socket.
TEST_F(AgentLockTest, IsHeldWhileTheOwnerLivesAndFreeOnceItGoes) {
  std::optional<AgentLock> first = takeAgentLock(folder);
  ASSERT_EQ(first->outcome, AgentLock::Outcome::taken) << first->error;
  EXPECT_TRUE(first->listening);
  EXPECT_TRUE(first->notes.empty());
  EXPECT_TRUE(agentLockHeld(folder.agentLock));
  EXPECT_EQ(takeAgentLock(folder).outcome, AgentLock::Outcome::held);
  EXPECT_EQ(fs::status(folder.agentLock).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  first.reset();
  EXPECT_FALSE(agentLockHeld(folder.agentLock));
  EXPECT_EQ(takeAgentLock(folder).outcome, AgentLock::Outcome::taken);
}

// Removing the lock file does not let a second agent in while the first
// listens on its socket.
TEST_F(AgentLockTest, ARemovedLockFileStillKeepsASecondOut) {
  AgentLock first = takeAgentLock(folder);
  ASSERT_EQ(first.outcome, AgentLock::Outcome::taken) << first.error;
  fs::remove(folder.agentLock);
  EXPECT_EQ(takeAgentLock(folder).outcome, AgentLock::Outcome::held);
}

// Names that any user can bind, such as an abstract socket name made from the
// lock's path, play no part: holding one keeps no agent out.
TEST_F(AgentLockTest, AnAbstractSocketNameCannotHoldIt) {
  const std::string canonical = fs::weakly_canonical(folder.agentLock).string();
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : canonical) hash = (hash ^ c) * 1099511628211ull;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const int n =
      std::snprintf(addr.sun_path + 1, sizeof addr.sun_path - 1, "tollwick-agent-%u-%016llx",
                    unsigned(::getuid()), static_cast<unsigned long long>(hash));
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
  sim::UniqueFd squatter = testutil::unixStreamSocket();
  ASSERT_EQ(::bind(squatter.get(), reinterpret_cast<const sockaddr*>(&addr), length), 0);
  ASSERT_EQ(::listen(squatter.get(), 1), 0);

  AgentLock lock = takeAgentLock(folder);
  EXPECT_EQ(lock.outcome, AgentLock::Outcome::taken) << lock.error;
}

// Whatever is planted at the lock's or the socket's name is moved aside and
// said; the lock is taken and the socket listens. What a link names is left
// as it was.
TEST_F(AgentLockTest, WhatIsPlantedAtItsNamesIsMovedAside) {
  const std::string victim = home.file("victim");
  struct Case {
    std::string name;
    std::string path;
    std::function<void(const std::string&)> plant;
    std::string says;
  };
  auto fifo = [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
  auto folderAt = [](const std::string& p) { fs::create_directories(p + "/inside"); };
  auto link = [&](const std::string& p) { fs::create_symlink(victim, p); };
  auto openToAll = [](const std::string& p) {
    testutil::writeBytes(p, "");
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read);
  };
  auto file = [](const std::string& p) { testutil::writeBytes(p, "x"); };
  const Case cases[] = {
      {"FIFO at the lock", folder.agentLock, fifo, "is not a regular file"},
      {"folder at the lock", folder.agentLock, folderAt, "is a folder"},
      {"link at the lock", folder.agentLock, link, "is a symbolic link"},
      {"lock others may open", folder.agentLock, openToAll, "is open to others"},
      {"folder at the socket", folder.socket, folderAt, "is a folder"},
      {"FIFO at the socket", folder.socket, fifo, "is a FIFO"},
      {"link at the socket", folder.socket, link, "is a symbolic link"},
      {"file at the socket", folder.socket, file, "is not a socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder.stateFolder);
    fs::create_directories(folder.stateFolder);
    testutil::writeBytes(victim, "mine");
    c.plant(c.path);

    AgentLock lock = takeAgentLock(folder);
    ASSERT_EQ(lock.outcome, AgentLock::Outcome::taken) << lock.error;
    EXPECT_TRUE(lock.listening);
    ASSERT_EQ(lock.notes.size(), 1u);
    EXPECT_EQ(lock.notes[0], c.path + " " + c.says + "; kept as " + c.path + ".corrupt-1");
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.path + ".corrupt-1")));
    EXPECT_TRUE(ownServerListens(folder.socket));
    EXPECT_EQ(testutil::readBytes(victim), "mine");
  }
}

// A client that comes while an agent launches waits for the launch, however
// long the launcher takes between the lock and its socket.
TEST_F(AgentLockTest, AClientWaitsForALaunchInProgress) {
  // The launch byte held as a launcher holds it.
  sim::UniqueFd launcher = testutil::openFile(folder.agentLock, O_RDWR | O_CREAT, 0600);
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 1;
  range.l_len = 1;
  ASSERT_EQ(::fcntl(launcher.get(), F_OFD_SETLK, &range), 0);
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    awaitLaunches(folder.agentLock);
    EXPECT_TRUE(released.load());
  });
  // Not a timer: the waiter could only return early, never late.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  released.store(true);
  launcher.reset();
  waiter.join();
}

}  // namespace
}  // namespace tollwick::tools
