// The control socket under clients that dribble or say nothing: the others
// are still served.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/e2e/session_folder_fixture.h"
#include "tests/helpers/descriptors.h"

namespace tollwick::e2e {
namespace {

// A client connected to the socket; none when the agent does not take it (or
// no descriptor was left to make one).
sim::UniqueFd connectTo(const std::string& path) {
  sim::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_un addr = testutil::unixAddress(path);
  if (!fd || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    return {};
  return fd;
}

using ControlSocket = SessionFolderFixture;

TEST_F(ControlSocket, SlowAndSilentClientsDoNotHoldUpAnother) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  std::string socket = home() + "/.session/control.sock";
  std::vector<sim::UniqueFd> silent;
  for (int i = 0; i < 40; ++i) {
    silent.push_back(connectTo(socket));
    ASSERT_TRUE(silent.back()) << "silent client " << i
                               << " was not taken: " << std::strerror(errno);
  }
  // One byte every 0.3 s, on until the test is done; a client the agent lets
  // go is replaced.
  std::atomic<bool> done{false};
  std::thread dribbler([&] {
    sim::UniqueFd fd = connectTo(socket);
    const std::string request = "[\"taps\"]\n";
    for (size_t i = 0; !done.load(); i = (i + 1) % request.size()) {
      if (!fd || ::send(fd.get(), &request[i], 1, MSG_NOSIGNAL) != 1) fd = connectTo(socket);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  auto r = client({"taps"});
  done.store(true);
  dribbler.join();
  silent.clear();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(agent->running());
  EXPECT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0);
}

// A thousand connections held open without a request: real requests made
// meanwhile are all answered, none told busy, none left without an answer.
TEST_F(ControlSocket, RealRequestsAreServedWhileAThousandConnectionsIdle) {
  constexpr int kIdle = 1000;
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur < kIdle + 100 && limit.rlim_max >= kIdle + 100) {
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  if (limit.rlim_cur < kIdle + 100) GTEST_SKIP() << "too few descriptors for the test";
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  std::vector<sim::UniqueFd> idle;
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(connectTo(controlSocket()));
    ASSERT_TRUE(idle.back()) << "idle client " << i << ": " << std::strerror(errno);
  }
  for (int i = 0; i < 10; ++i) {
    auto r = client({"taps"});
    EXPECT_EQ(r.status, 0) << "request " << i << ": " << r.err;
  }
  idle.clear();
  EXPECT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0);
}

}  // namespace
}  // namespace tollwick::e2e
