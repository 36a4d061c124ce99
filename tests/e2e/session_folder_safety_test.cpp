// Session folders the agent and the client must refuse or still serve: one
// that others can write, a deleted lock, a folder that cannot be used, and a
// folder path longer than a socket address.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>

#include "tests/e2e/session_folder_fixture.h"
#include "tests/helpers/descriptors.h"

namespace tollwick::e2e {
namespace {

namespace fs = std::filesystem;
using SessionFolderSafety = SessionFolderFixture;

TEST_F(SessionFolderSafety, AFolderOthersCanWriteOrALinkedLogIsRefused) {
  struct Case {
    std::string name;
    std::function<void()> plant;
    std::string says;
  };
  const std::string victim = scratchFolder() + "/victim.txt";
  testutil::writeBytes(victim, "mine\n");
  const Case cases[] = {
      // Planted by another user (as root, owned by nobody): open to all.
      {"another user's Library",
       [&] {
         fs::create_directories(home() + "/Library");
         ::chmod((home() + "/Library").c_str(), 0777);
         if (::chown((home() + "/Library").c_str(), 65534, 65534) != 0)
           fs::remove_all(home() + "/Library");
       },
       "belongs to another user"},
      {"log linked to another file", [&] { fs::create_symlink(victim, home() + "/system.log"); },
       "is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home());
    fs::create_directories(home());
    ::chmod(home().c_str(), 0700);
    c.plant();
    if (!fs::exists(home() + "/Library") && c.says == "belongs to another user") {
      std::cout << "[ SKIPPED  ] " << c.name << ": this user cannot give a folder away\n";
      continue;
    }
    auto agent = startAgent();
    auto status = agent->wait(kDeadline);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_NE(agent->err().find("refusing the session folder"), std::string::npos) << agent->err();
    EXPECT_NE(agent->err().find(c.says), std::string::npos) << agent->err();
    auto r = client({"state"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(testutil::readBytes(victim), "mine\n");
}

TEST_F(SessionFolderSafety, ADeletedLockFileStillKeepsASecondAgentOut) {
  auto first = startAgent();
  ASSERT_TRUE(waitUntilReady(*first));
  fs::remove(home() + "/.session/agent.lock");
  auto second = startAgent();
  auto status = second->wait(kDeadline);
  ASSERT_TRUE(status) << "a second agent runs on the folder";
  EXPECT_EQ(*status, 0) << second->err();
  EXPECT_TRUE(first->running());
  EXPECT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(first->wait(kDeadline), 0);
}

// A FIFO, folder or link at the agent's lock or its control socket is moved
// aside: the agent runs and answers, and says what it kept aside.
TEST_F(SessionFolderSafety, WhatIsPlantedAtTheLockOrTheSocketIsMovedAside) {
  struct Case {
    std::string name;
    std::string file;
    std::function<void(const std::string&)> plant;
  };
  const std::string victim = scratchFolder() + "/victim.txt";
  auto fifo = [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
  auto folder = [](const std::string& p) { fs::create_directories(p); };
  auto link = [&](const std::string& p) { fs::create_symlink(victim, p); };
  const Case cases[] = {
      {"FIFO at the lock", "agent.lock", fifo},
      {"folder at the lock", "agent.lock", folder},
      {"link at the lock", "agent.lock", link},
      {"folder at the socket", "control.sock", folder},
      {"FIFO at the socket", "control.sock", fifo},
      {"link at the socket", "control.sock", link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home());
    fs::create_directories(home() + "/.session");
    fs::permissions(home(), fs::perms::owner_all);
    fs::permissions(home() + "/.session", fs::perms::owner_all);
    testutil::writeBytes(victim, "mine\n");
    const std::string path = home() + "/.session/" + c.file;
    c.plant(path);
    auto agent = startAgent();
    ASSERT_TRUE(waitUntilReady(*agent));
    EXPECT_NE(agent->err().find(path + " "), std::string::npos) << agent->err();
    EXPECT_NE(agent->err().find("; kept as " + path + ".corrupt-1"), std::string::npos)
        << agent->err();
    EXPECT_EQ(agent->err().find("no control socket"), std::string::npos) << agent->err();
    auto r = client({"state"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(client({"quit"}).status, 0);
    EXPECT_EQ(agent->wait(kDeadline), 0);
    EXPECT_EQ(testutil::readBytes(victim), "mine\n");
  }
}

TEST_F(SessionFolderSafety, AFolderThatCannotBeUsedIsSaidSoWithAnError) {
  testutil::writeBytes(scratchFolder() + "/plain-file", "in the way");
  useHome(scratchFolder() + "/plain-file/home");
  auto agent = startAgent();
  auto status = agent->wait(kDeadline);
  ASSERT_TRUE(status);
  EXPECT_NE(*status, 0);
  EXPECT_EQ(agent->err().find("does not answer"), std::string::npos) << agent->err();
  EXPECT_NE(agent->err().find("home"), std::string::npos) << agent->err();
}

TEST_F(SessionFolderSafety, ALongFolderPathStillGetsAControlSocket) {
  std::string deep = scratchFolder();
  while (deep.size() < 200) deep += "/a-rather-long-folder-name";
  useHome(deep + "/home");
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  EXPECT_EQ(agent->err().find("no control socket"), std::string::npos) << agent->err();
  auto r = client({"state"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0);
}

}  // namespace
}  // namespace tollwick::e2e

namespace tollwick::e2e {
namespace {

// A second user's server on the session's socket: the client must not take
// its answers. Needs a user id to switch to (root here gives nobody's).
TEST_F(SessionFolderSafety, TheClientRefusesAServerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "no second user: switching users needs root here";
  auto r0 = client({"state"});  // makes the session folder
  ASSERT_EQ(r0.status, 0) << r0.err;
  std::string path = home() + "/.session/control.sock";
  sim::UniqueFd server = testutil::unixStreamSocket();
  const sockaddr_un addr = testutil::unixAddress(path);
  ASSERT_EQ(::bind(server.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::chmod(path.c_str(), 0666);
  testutil::FdPair ready = testutil::makePipe();
  pid_t child = ::fork();
  if (child == 0) {
    // The other user listens and answers with a faked state.
    ready.first.reset();
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(server.get(), 4) != 0) ::_exit(3);
    if (::write(ready.second.get(), "r", 1) != 1) ::_exit(3);
    const sim::UniqueFd peer(::accept(server.get(), nullptr, nullptr));
    std::string fake = "{\"status\":0,\"out\":\"accessibility: granted\\n\",\"err\":\"\"}\n";
    if (peer && ::write(peer.get(), fake.data(), fake.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  // Never on to the kill below with -1, which would reach every process.
  ASSERT_GT(child, 0) << "fork: " << std::strerror(errno);
  // The server and the pipe's writing end are the child's now: the read
  // below ends when the child does.
  server.reset();
  ready.second.reset();
  char byte = 0;
  bool listening = ::read(ready.first.get(), &byte, 1) == 1;
  ready.first.reset();
  auto r = client({"state"});
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!listening) GTEST_SKIP() << "no second user: cannot switch to user id 65534 here";
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.find("granted"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("belongs to another user"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tollwick::e2e

namespace tollwick::e2e {
namespace {

// A saved machine that its own user cannot read is an error, not a fresh
// machine shown in its place. Root reads everything, so the client runs as
// nobody on nobody's folder.
TEST_F(SessionFolderSafety, AnUnreadableMachineIsAnErrorNotAFreshOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "no second user: switching users needs root here";
  if (!std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to switch users";
  char folder[] = "/tmp/tollwick-nobody.XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string other = folder;
  ASSERT_EQ(::chown(folder, 65534, 65534), 0);
  useHome(other);
  auto asNobody = [&](std::vector<std::string> args) {
    args.insert(args.begin(),
                {"--reuid=65534", "--regid=65534", "--clear-groups", TOLLWICK_SESSION_BIN});
    return Process::run("/usr/bin/setpriv", args, {{"TOLLWICK_HOME", other}},
                        scratchFolder() + "/nobody", kClientDeadline);
  };
  auto made = asNobody({"grant", "accessibility"});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(asNobody({"state"}).status, 0);
  ASSERT_EQ(::chmod((other + "/.session/machine.plist").c_str(), 0), 0);

  auto r = asNobody({"state"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot read the saved machine"), std::string::npos) << r.err;
  std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace tollwick::e2e
