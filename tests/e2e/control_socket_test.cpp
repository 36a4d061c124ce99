// The control socket under clients that dribble or say nothing: the others
// are still served.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

int connectTo(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

using ControlSocket = SessionFolderFixture;

TEST_F(ControlSocket, SlowAndSilentClientsDoNotHoldUpAnother) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  std::string socket = home() + "/.session/control.sock";
  std::vector<int> silent;
  for (int i = 0; i < 40; ++i) silent.push_back(connectTo(socket));
  // One byte every 0.3 s, on until the test is done.
  std::atomic<bool> done{false};
  std::thread dribbler([&] {
    int fd = connectTo(socket);
    const std::string request = "[\"taps\"]\n";
    for (size_t i = 0; !done.load(); i = (i + 1) % request.size()) {
      if (fd < 0 || ::send(fd, &request[i], 1, MSG_NOSIGNAL) != 1) {
        if (fd >= 0) ::close(fd);
        fd = connectTo(socket);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (fd >= 0) ::close(fd);
  });
  auto r = client({"taps"});
  done.store(true);
  dribbler.join();
  for (int fd : silent)
    if (fd >= 0) ::close(fd);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(agent->running());
  EXPECT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(agent->wait(kDeadline), 0);
}

}  // namespace
}  // namespace tollwick::e2e
