#include "tools/control_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "sim/files/safe_file.h"
#include "sim/session.h"
#include "tests/helpers/descriptors.h"
#include "tests/helpers/temp_folder.h"
#include "tools/control_client.h"

namespace tollwick::tools {
namespace {

// Lets the process make no new descriptor while it lives.
class NoNewDescriptors {
 public:
  NoNewDescriptors() {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    // The lowest free number: every one below it is in use.
    const sim::UniqueFd lowestFree(::dup(0));
    if (!lowestFree) return;
    rlimit none = saved_;
    none.rlim_cur = static_cast<rlim_t>(lowestFree.get());
    set_ = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
  }
  ~NoNewDescriptors() {
    if (set_) ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

// Without its wake the server could never be stopped: it does not start.
TEST(ControlServerTest, DoesNotStartWithoutItsWake) {
  testutil::TempFolder home;
  sim::Session session(sim::SessionOptions::scripted(home.path().string()));
  sim::UniqueFd listening = ControlServer::listenOn(session.folder().socket);
  ASSERT_TRUE(listening);
  ControlServer server(session);
  bool started = false;
  {
    NoNewDescriptors limit;
    ASSERT_TRUE(limit.set());
    started = server.start(std::move(listening));
  }
  EXPECT_FALSE(started);
  // With descriptors again it starts, and stops when it goes.
  EXPECT_TRUE(server.start());
}

// Threads of this process now.
std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// A client whose reads fail after 10 s rather than hang the test.
sim::UniqueFd connectTo(const std::string& path) {
  sim::UniqueFd fd = testutil::unixStreamSocket();
  const timeval timeout{10, 0};
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) return {};
  const sockaddr_un addr = testutil::unixAddress(path);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return {};
  return fd;
}

// However many clients connect, idle or waiting for the main thread, the
// server runs its own thread and its workers only; stopping it, with
// requests still waiting for a main thread that never runs them, joins every
// one of them.
TEST(ControlServerTest, ItsThreadsAreBoundedAndJoinedWhenItStops) {
  testutil::TempFolder home;
  sim::Session session(sim::SessionOptions::scripted(home.path().string()));
  const std::size_t before = threadCount();
  ControlServer::Limits limits;
  limits.workers = 3;
  // None is closed for its silence while the test runs, however slowly.
  limits.requestDeadline = std::chrono::minutes(10);
  std::optional<ControlServer> server(std::in_place, session, limits);
  ASSERT_TRUE(server->start());
  std::vector<sim::UniqueFd> clients;
  for (int i = 0; i < 300; ++i) {
    clients.push_back(connectTo(session.folder().socket));
    ASSERT_TRUE(clients.back()) << i;
    // Every tenth sends a whole request, which waits for the main thread.
    if (i % 10 == 0) {
      ASSERT_TRUE(sim::writeAll(clients.back().get(), encodeRequest({"taps"})));
    }
  }
  // Each client is taken in once it has been read or queued: a reply to the
  // last connection's hang-up check shows the server has seen them all.
  sim::UniqueFd last = connectTo(session.folder().socket);
  ASSERT_TRUE(sim::writeAll(last.get(), "not json\n"));
  auto reply = readLine(last.get(), 1024);
  ASSERT_TRUE(reply);
  EXPECT_NE(reply->find("malformed request"), std::string::npos) << *reply;
  EXPECT_LE(threadCount(), before + 1 + 3);

  server.reset();
  EXPECT_EQ(threadCount(), before);
  // Every connection the server held is closed: each client reads its end.
  for (auto& client : clients) {
    char byte = 0;
    EXPECT_EQ(::read(client.get(), &byte, 1), 0) << std::strerror(errno);
  }
}

// An idle connection, or one that dribbles, is closed once its time for a
// whole request is up, and told so.
TEST(ControlServerTest, ClosesAConnectionWithoutAWholeRequestInTime) {
  testutil::TempFolder home;
  sim::Session session(sim::SessionOptions::scripted(home.path().string()));
  ControlServer::Limits limits;
  limits.requestDeadline = std::chrono::milliseconds(200);
  ControlServer server(session, limits);
  ASSERT_TRUE(server.start());
  sim::UniqueFd idle = connectTo(session.folder().socket);
  sim::UniqueFd dribbling = connectTo(session.folder().socket);
  ASSERT_TRUE(idle && dribbling);
  ASSERT_TRUE(sim::writeAll(dribbling.get(), "[\"ta"));
  const auto start = std::chrono::steady_clock::now();
  for (auto* fd : {&idle, &dribbling}) {
    // Blocks until the server closes it.
    auto said = readLine(fd->get(), 1024);
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("no whole request came in time"), std::string::npos) << *said;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tollwick::tools
