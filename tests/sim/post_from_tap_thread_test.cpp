// A post from a tap's own thread outside its callback (a timer's block, a
// performed block) is handed to the window server's delivery thread: the
// poster goes on, the events go through that very tap, in order, and
// awaiting the listeners waits until they are delivered. Delivered in place,
// such a post would wait for its own thread for ever, so the session runs in
// a child process that a deadline ends.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "sim/delivery/window_server.h"
#include "sim/runtime/session_threads.h"
#include "tests/helpers/deadline.h"
#include "tests/helpers/tap_session.h"

namespace tollwick::sim {
namespace {

namespace et = platform::event_type;

// Counts the key events the tap's callback ran on the tap's own thread.
std::atomic<int> gKeysOnTapThread{0};

platform::Event* countKeys(platform::TapProxy, platform::EventType type, platform::Event* event,
                           void*) {
  auto info = SessionThreads::current();
  if (type == et::keyDown && info && info->name == "tap") ++gKeysOnTapThread;
  return event;
}

int postFromTheTapsThread() {
  testing::TapSession s;
  auto port = s.server.tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                 platform::TapOptions::defaultTap, platform::maskOf({et::keyDown}),
                                 countKeys, nullptr);
  std::shared_ptr<platform::RunLoop> loop;
  auto ready = s.threads.makeSemaphore(0);
  s.threads.start("tap", platform::QualityOfService::userInteractive, [&s, &loop, port, ready] {
    loop = s.threads.currentRunLoop();
    loop->addSource(s.server.createRunLoopSource(port), platform::RunLoopMode::commonModes);
    loop->perform([ready] { ready->signal(); });
    loop->run();
  });
  ready->wait();
  auto posted = s.threads.makeSemaphore(0);
  loop->perform([&s, posted] {
    for (std::uint16_t key : {11, 12, 13}) {
      auto event = s.server.createKeyboardEvent(nullptr, key, true);
      s.server.post(platform::TapLocation::hid, *event);
    }
    posted->signal();
  });
  posted->wait();
  s.server.awaitListeners();
  // Read at once: settling is what made them arrive.
  const auto got = testing::keysIn(s.received());
  std::vector<std::int64_t> codes;
  for (const auto& key : got) codes.push_back(key.code);
  const bool inOrder = codes == std::vector<std::int64_t>{11, 12, 13};
  const bool throughTheTap = gKeysOnTapThread.load() == 3;
  return inOrder && throughTheTap ? 0 : 1;
}

TEST(PostFromTapThreadTest, IsDeliveredThroughThatTapInOrderAndSettled) {
  EXPECT_EQ(testutil::runWithDeadline(postFromTheTapsThread, 10), "exited 0")
      << "exited 1: missing, out of order or not settled; signal 14: the post waited for itself";
}

}  // namespace
}  // namespace tollwick::sim
