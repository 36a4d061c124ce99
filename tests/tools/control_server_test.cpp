#include "tools/control_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "sim/session.h"
#include "tests/helpers/temp_folder.h"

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

}  // namespace
}  // namespace tollwick::tools
