// The session's hardware thread delivers input in order, off the caller's
// thread, and the client's input commands go through it.
#include "sim/events/session_hardware.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "sim/session.h"
#include "tests/helpers/temp_folder.h"
#include "tools/session_controller.h"

namespace tollwick::sim {
namespace {

TEST(SessionHardwareTest, DeliversInOrderOffTheCallersThread) {
  SessionHardware hardware;
  std::vector<int> order;  // written by the hardware thread only
  std::thread::id deliveredOn;
  char name[32] = {};
  std::shared_future<void> last;
  for (int i = 0; i < 600; ++i)  // more than the queue holds
    last = hardware.submit([&, i] {
      order.push_back(i);
      deliveredOn = std::this_thread::get_id();
      pthread_getname_np(pthread_self(), name, sizeof name);
    });
  last.wait();
  EXPECT_STREQ(name, "hardware input");
  ASSERT_EQ(order.size(), 600u);
  for (int i = 0; i < 600; ++i) EXPECT_EQ(order[i], i);
  EXPECT_NE(deliveredOn, std::this_thread::get_id());
  hardware.stop();
  bool ran = false;
  auto dropped = hardware.submit([&] { ran = true; });
  EXPECT_EQ(dropped.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_FALSE(ran);
}

TEST(SessionHardwareTest, TheClientsScrollArrivesFromTheHardwareThread) {
  testutil::TempFolder home;
  Session session(SessionOptions::scripted(home.path().string()));
  tools::SessionController controller(session);
  auto result = controller.run({"scroll", "-1"});
  ASSERT_EQ(result.status, 0);
  ASSERT_TRUE(result.delivered.valid());
  result.delivered.wait();
  EXPECT_EQ(session.windowServer.received().events("com.apple.finder").size(), 1u);
}

}  // namespace
}  // namespace tollwick::sim
