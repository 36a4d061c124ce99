// A call that would wait for the callback it is made from fails loudly: the
// process aborts naming the call, instead of hanging.
#include <gtest/gtest.h>

#include <string>

#include "sim/delivery/window_server.h"
#include "tests/helpers/agent_fixture.h"
#include "tests/helpers/manager_thread.h"
#include "tests/helpers/tap_session.h"

namespace tollwick::sim {
namespace {

namespace et = platform::event_type;
const platform::EventMask kWheel = platform::maskOf({et::scrollWheel});

struct DeliveryRulesTest : ::testing::Test {
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Starts a tap on a thread of its own whose callback runs `inside` once.
void runInsideTap(testing::TapSession& s, bool listenOnly, void (*inside)(testing::TapSession&)) {
  struct Context {
    testing::TapSession* session;
    void (*inside)(testing::TapSession&);
  };
  static Context context;
  context = {&s, inside};
  auto port = s.server.tapCreate(
      platform::TapLocation::session, platform::TapPlacement::headInsert,
      listenOnly ? platform::TapOptions::listenOnly : platform::TapOptions::defaultTap, kWheel,
      [](platform::TapProxy, platform::EventType, platform::Event* e, void* info) {
        auto* c = static_cast<Context*>(info);
        c->inside(*c->session);
        return e;
      },
      &context);
  auto ready = s.threads.makeSemaphore(0);
  s.threads.start("tap", platform::QualityOfService::userInteractive, [&s, port, ready] {
    auto loop = s.threads.currentRunLoop();
    loop->addSource(s.server.createRunLoopSource(port), platform::RunLoopMode::commonModes);
    ready->signal();
    loop->run();
  });
  ready->wait();
  s.server.devices().scrollWheel(1, 0);
  s.server.awaitListeners();
}

TEST_F(DeliveryRulesTest, ACallThatWouldWaitForItsOwnTapCallbackAborts) {
  struct Case {
    const char* name;
    bool listenOnly;
    void (*inside)(testing::TapSession&);
    const char* message;
  } cases[] = {
      // First the calls that, unchecked, would go through instead of hanging.
      {"listener delivers", true, [](testing::TapSession& s) { s.server.devices().pressButton(2); },
       "WindowServer::deliver called from inside a tap"},
      {"listener disables an unknown tap", true,
       [](testing::TapSession& s) { s.server.disableTap(999, TapDisableReason::userInput); },
       "WindowServer::disableTap called from inside a tap"},
      {"modifying tap delivers", false,
       [](testing::TapSession& s) { s.server.devices().scrollWheel(1, 0); },
       "WindowServer::deliver called from inside a tap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          testing::TapSession s;
          runInsideTap(s, c.listenOnly, c.inside);
        },
        c.message);
    // Unchecked, the later cases would hang: stop at the first failure.
    if (HasFailure()) return;
  }
}

// A callback that floods the window server with posts: they wait for its end,
// and those past the bound are dropped and counted, not kept without end.
TEST_F(DeliveryRulesTest, PostsWaitingForDeliveryAreBounded) {
  testing::TapSession s;
  static constexpr std::size_t kPosts = WindowServer::kMaxPosted + 100;
  runInsideTap(s, false, [](testing::TapSession& session) {
    auto key = session.server.createKeyboardEvent(nullptr, 33, true);
    for (std::size_t i = 0; i < kPosts; ++i) session.server.post(platform::TapLocation::hid, *key);
  });
  EXPECT_EQ(s.server.droppedPosts(), 100u);
  // The wheel event and every post that was kept reached the application.
  EXPECT_EQ(s.server.received().count("com.apple.Safari"), WindowServer::kMaxPosted + 1);
}

// What a callback may do: post (delivered after the event in progress) and
// await the listeners (returns at once) go on without a wait.
TEST_F(DeliveryRulesTest, PostingAndAwaitingFromInsideATapCallbackGoOn) {
  testing::TapSession s;
  runInsideTap(s, false, [](testing::TapSession& session) {
    session.server.awaitListeners();
    auto key = session.server.createKeyboardEvent(nullptr, 33, true);
    session.server.post(platform::TapLocation::hid, *key);
  });
  auto got = s.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, et::scrollWheel);
  EXPECT_EQ(got[1].type, et::keyDown);
}

class ManagerRulesTest : public testing::AgentFixture {};

TEST_F(ManagerRulesTest, AReportFromInsideAHidManagerCallbackAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static Session* current;
  static std::uint64_t device;
  current = session.get();
  // First a report that, unchecked, would be refused instead of hanging.
  for (std::uint64_t id : {std::uint64_t{9999}, session->hid.firstMouse()}) {
    device = id;
    EXPECT_DEATH(
        {
          session->setPermission(Permission::inputMonitoring, true);
          auto manager = session->hid.createManager();
          manager->setDeviceMatching(platform::Dict{{"DeviceUsagePage", platform::Value(1)},
                                                    {"DeviceUsage", platform::Value(2)}});
          manager->registerInputValueCallback(
              [](void*, int, void*, const platform::HidValue&) {
                current->mouseMotion.report(device, 1, 1);
              },
              nullptr);
          manager->open(0);
          testutil::runManagerOnItsThread(*session, *manager);
          session->mouseMotion.report(session->hid.firstMouse(), 3, -4);
          session->hid.awaitManagers();  // the report does not wait for them
        },
        "MouseMotion::report called from inside a tap or HID manager callback");
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tollwick::sim
