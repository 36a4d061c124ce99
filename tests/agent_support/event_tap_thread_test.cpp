/*
 * Tests EventTapThread against a simulated tap session (window server, threads, virtual clock and
 * permissions), and against strict and nice mocks of EventServices where the exact calls matter.
 * Each tap the fixture starts counts its handled events, records the thread it ran on, and passes
 * or drops events according to the pass flag. The cases cover a refused start, the handler's
 * thread name and QoS, timers added from the handler, re-enabling after disabled notices, pass and
 * drop results, the order of calls in stop, ending after the system has invalidated the port,
 * quick start and stop, waiting for an in-flight callback while its owner goes, and move
 * assignment.
 */
#include "support/event_tap_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/events/session_event.h"
#include "tests/helpers/tap_session.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;
using ::testing::_;
using ::testing::Return;
// Every tap in these tests listens to scroll-wheel events only.
const platform::EventMask kWheel = platform::maskOf({et::scrollWheel});

// Every EventServices member is mocked so that a StrictMock fails on any call it does not expect.
// The tap code calls none of the members from createSource on, so they must stay uncalled.
struct MockEventServices : platform::EventServices {
  MOCK_METHOD(std::shared_ptr<platform::MachPort>, tapCreate,
              (platform::TapLocation, platform::TapPlacement, platform::TapOptions,
               platform::EventMask, platform::TapCallback, void*),
              (override));
  MOCK_METHOD(void, tapEnable, (platform::MachPort&, bool), (override));
  MOCK_METHOD(bool, tapIsEnabled, (platform::MachPort&), (override));
  MOCK_METHOD(bool, portIsValid, (platform::MachPort&), (override));
  MOCK_METHOD(void, portInvalidate, (platform::MachPort&), (override));
  MOCK_METHOD(std::shared_ptr<platform::RunLoopSource>, createRunLoopSource,
              (std::shared_ptr<platform::MachPort>), (override));
  MOCK_METHOD(std::unique_ptr<platform::EventSource>, createSource, (platform::EventSourceState),
              (override));
  MOCK_METHOD(platform::EventFlags, flagsState, (platform::EventSourceState), (override));
  MOCK_METHOD(std::unique_ptr<platform::Event>, createKeyboardEvent,
              (platform::EventSource*, std::uint16_t, bool), (override));
  MOCK_METHOD(std::unique_ptr<platform::Event>, createMouseEvent,
              (platform::EventSource*, platform::EventType, platform::Point, std::int64_t),
              (override));
  MOCK_METHOD(std::unique_ptr<platform::Event>, createPixelScrollEvent,
              (platform::EventSource*, std::int32_t, std::int32_t), (override));
  MOCK_METHOD(void, post, (platform::TapLocation, platform::Event&), (override));
  MOCK_METHOD(bool, preflightPostEventAccess, (), (override));
  MOCK_METHOD(bool, requestPostEventAccess, (), (override));
};

struct EventTapThreadTest : ::testing::Test {
  // The handler counts each event, stores the current session thread and returns pass, which a
  // test may flip between deliveries.
  EventTapThread start(bool listenOnly = false) {
    return EventTapThread::start(s.server, s.threads, "Tollwick test tap", kWheel, listenOnly,
                                 [this](platform::EventType, platform::Event&) {
                                   ++handled;
                                   thread = sim::SessionThreads::current();
                                   return pass.load();
                                 });
  }
  testing::TapSession s;
  std::atomic<int> handled{0};
  std::atomic<bool> pass{true};
  // Written on the tap's thread and read by a test only after a delivery has returned.
  std::optional<sim::ThreadInfo> thread;
};

TEST_F(EventTapThreadTest, RefusedStartStartsNoThread) {
  // With Accessibility withheld the session refuses the tap, so start returns an empty handle
  // without starting a thread, and a later wheel event reaches no handler.
  s.permissions.set(sim::Permission::accessibility, false);
  EXPECT_FALSE(start());
  EXPECT_EQ(s.threads.liveThreads(), 0);
  EXPECT_TRUE(s.server.taps().empty());
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(handled, 0);
}

TEST_F(EventTapThreadTest, HandlerRunsOnTheNamedUserInteractiveThread) {
  auto tap = start();
  ASSERT_TRUE(tap);
  EXPECT_TRUE(tap.isRunning());
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(handled, 1);
  ASSERT_TRUE(thread.has_value());
  EXPECT_EQ(thread->name, "Tollwick test tap");
  EXPECT_EQ(thread->qos, platform::QualityOfService::userInteractive);
  // The session's record of the tap carries the same thread name.
  EXPECT_EQ(s.server.taps().at(0).threadName, "Tollwick test tap");
  tap.stop();
}

// The handler's timer runs on the tap's thread as one of its callbacks (the
// tap is its "here"), paced by the session clock, and stops with the tap.
TEST_F(EventTapThreadTest, AHandlersTimerRunsOnTheTapsThreadUntilTheTapGoes) {
  // Ten milliseconds of the virtual clock, so two intervals give exactly two ticks.
  constexpr std::uint64_t kInterval = 10'000'000;
  // Off any tap's thread here() is null, so there is no timer and no running tap.
  EXPECT_EQ(EventTapThread::addTimerHere(kInterval, [] {}), nullptr) << "off a tap's thread";
  EXPECT_FALSE(EventTapThread::isRunningHere());
  std::shared_ptr<platform::Task> timer;  // the tap's thread, then read after a delivery
  std::vector<std::string> ticks;         // the tap's thread while the clock waits
  auto tap = EventTapThread::start(
      s.server, s.threads, "Tollwick test tap", kWheel, false,
      [&](platform::EventType, platform::Event&) {
        // Only the first delivery adds a timer. The call succeeds because the handler runs with
        // its tap as here().
        if (!timer)
          timer = EventTapThread::addTimerHere(kInterval, [&] {
            auto info = sim::SessionThreads::current();
            ticks.push_back((info ? info->name : "?") +
                            (EventTapThread::isRunningHere() ? " running" : " stopped"));
          });
        return true;
      });
  ASSERT_TRUE(tap);
  s.server.devices().scrollWheel(1, 0);
  ASSERT_NE(timer, nullptr);
  // Advancing the virtual clock by two intervals fires the timer twice, each time on the tap's
  // thread with the tap still enabled.
  s.clock.setVirtualNow(s.clock.continuousNanos() + 2 * kInterval);
  EXPECT_EQ(ticks, std::vector<std::string>(2, "Tollwick test tap running"));
  // Assigning an empty handle releases the tap and marks its state closed. Later ticks then fail
  // enter(), so five more intervals add nothing.
  tap = EventTapThread();
  s.clock.setVirtualNow(s.clock.continuousNanos() + 5 * kInterval);
  EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(EventTapThreadTest, DisabledNoticeReEnablesTheTapAndNeverReachesTheHandler) {
  auto tap = start();
  ASSERT_TRUE(tap);
  int id = s.server.taps().at(0).id;
  // Both disable reasons reach the callback as notices, and it re-enables the tap at once, so the
  // tap is running after each. The handler sees neither notice.
  for (auto reason : {sim::TapDisableReason::timeout, sim::TapDisableReason::userInput}) {
    ASSERT_TRUE(s.server.disableTap(id, reason));
    EXPECT_TRUE(tap.isRunning());
  }
  EXPECT_EQ(handled, 0);
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(handled, 1);
  tap.stop();
}

TEST_F(EventTapThreadTest, DisabledNoticeWithoutAnEventStillReEnablesTheTap) {
  auto tap = start();
  ASSERT_TRUE(tap);
  for (auto type : {et::tapDisabledByTimeout, et::tapDisabledByUserInput}) {
    // sleep disables the tap without a notice, so the test calls the callback itself with a null
    // event. The callback re-enables the tap and returns that null.
    s.server.sleep();  // disabled without a word
    ASSERT_FALSE(tap.isRunning());
    EXPECT_EQ(EventTapThread::tapCallback({}, type, nullptr, tap.callbackContext()), nullptr);
    EXPECT_TRUE(tap.isRunning());
  }
  EXPECT_EQ(handled, 0);
  tap.stop();
}

TEST_F(EventTapThreadTest, CallbackPassesTheSameEventDropsOnFalseAndPassesWithoutUserInfo) {
  auto tap = start();
  ASSERT_TRUE(tap);
  sim::SessionEvent event(et::scrollWheel, 0);
  // A passed event comes back as the very same pointer, while pass false returns null. Without
  // userInfo the handler is skipped, so handled ends at 2, not 3.
  EXPECT_EQ(EventTapThread::tapCallback({}, et::scrollWheel, &event, tap.callbackContext()),
            &event);
  pass = false;
  EXPECT_EQ(EventTapThread::tapCallback({}, et::scrollWheel, &event, tap.callbackContext()),
            nullptr);
  EXPECT_EQ(EventTapThread::tapCallback({}, et::scrollWheel, &event, nullptr), &event);
  EXPECT_EQ(handled, 2);
  // Dropped through the window server too.
  s.server.devices().scrollWheel(1, 0);
  // With pass still false, the window server's delivery is dropped as well, so the session
  // receives nothing.
  EXPECT_TRUE(s.received().empty());
  tap.stop();
}

TEST_F(EventTapThreadTest, StopDisablesInvalidatesAndStopsThenCallsNothing) {
  ::testing::StrictMock<MockEventServices> services;
  auto port = std::make_shared<platform::MachPort>();
  // Start must create a listen-only, head-insert session tap, make a run-loop source (a null one
  // is enough here), and enable the tap.
  EXPECT_CALL(services,
              tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                        platform::TapOptions::listenOnly, kWheel, _, _))
      .WillOnce(Return(port));
  EXPECT_CALL(services, createRunLoopSource(port)).WillOnce(Return(nullptr));
  EXPECT_CALL(services, tapEnable(::testing::Ref(*port), true));
  auto tap = EventTapThread::start(services, s.threads, "mocked", kWheel, true,
                                   [](platform::EventType, platform::Event&) { return true; });
  ASSERT_TRUE(tap);
  ::testing::Mock::VerifyAndClearExpectations(&services);
  {
    ::testing::InSequence order;
    // Inside InSequence, stop must check validity, then disable, then invalidate, in that order.
    EXPECT_CALL(services, portIsValid(::testing::Ref(*port))).WillOnce(Return(true));
    EXPECT_CALL(services, tapEnable(::testing::Ref(*port), false));
    EXPECT_CALL(services, portInvalidate(::testing::Ref(*port)));
  }
  tap.stop();
  // stop also stopped the run loop, so the tap's thread ends.
  EXPECT_TRUE(testing::eventually([&] { return s.threads.liveThreads() == 0; }));
  ::testing::Mock::VerifyAndClearExpectations(&services);
  // The port is now invalid: stop asks and calls nothing else (StrictMock).
  EXPECT_CALL(services, portIsValid(_)).WillOnce(Return(false));
  // stop may run again, and with the port invalid it only checks validity.
  tap.stop();
  // A disabled notice on an invalid port re-enables nothing.
  EXPECT_CALL(services, portIsValid(_)).WillOnce(Return(false));
  // After stop the handle still holds its state, so callbackContext is live. The notice is counted
  // as a disable, nothing is re-enabled, and the notice comes back unchanged.
  sim::SessionEvent notice(et::tapDisabledByTimeout, 0);
  EXPECT_EQ(
      EventTapThread::tapCallback({}, et::tapDisabledByTimeout, &notice, tap.callbackContext()),
      &notice);
}

// The system may invalidate the port first (the tap's permission taken back):
// the handle's end still stops the thread's run loop, and waits for it.
TEST_F(EventTapThreadTest, AHandleEndsItsThreadThoughTheSystemInvalidatedThePortFirst) {
  ::testing::NiceMock<MockEventServices> services;
  auto port = std::make_shared<platform::MachPort>();
  ON_CALL(services, tapCreate(_, _, _, _, _, _)).WillByDefault(Return(port));
  // Because the port reads invalid, stop skips disabling and invalidating, yet still stops the run
  // loop.
  ON_CALL(services, portIsValid(_)).WillByDefault(Return(false));
  std::shared_ptr<platform::RunLoop> loop;
  {
    auto tap = EventTapThread::start(services, s.threads, "mocked", kWheel, true,
                                     [](platform::EventType, platform::Event&) { return true; });
    ASSERT_TRUE(tap);
    // The run loop is kept past the handle so it can be checked after the handle has gone.
    loop = tap.runLoop();
    ASSERT_TRUE(loop);
  }
  // Leaving the scope destroyed the handle, which stopped the run loop and waited for the thread
  // to end.
  EXPECT_FALSE(std::static_pointer_cast<sim::ThreadRunLoop>(loop)->isRunning());
}

TEST_F(EventTapThreadTest, StopRightAfterStartEndsTheThreadAndUnregistersTheTap) {
  // A thousand start and stop pairs, alternating listen-only, check that a stop right after start
  // leaves no tap and no thread behind.
  for (int i = 0; i < 1000; ++i) {
    auto tap = start(i % 2 == 1);
    ASSERT_TRUE(tap);
    tap.stop();
    EXPECT_FALSE(tap.isRunning());
  }
  EXPECT_TRUE(s.server.taps().empty());
  EXPECT_TRUE(testing::eventually([&] { return s.threads.liveThreads() == 0; }));
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(handled, 0);
  // With no tap left, the wheel event reaches the session untouched.
  EXPECT_EQ(s.received().size(), 1u);
}

// An owner whose handler uses the owner's own memory, as the agent's taps do.
struct TapOwner {
  std::vector<int> seen;
  EventTapThread tap;  // last: it goes first
};

// TapOwner's tap is destroyed before seen, so the tap's release blocks while the handler still
// writes to seen.
TEST_F(EventTapThreadTest, AnOwnerThatGoesWaitsForTheCallbackInFlight) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> ownerGone{false};
  std::atomic<bool> ownerGoneDuringCallback{false};
  auto owner = std::make_unique<TapOwner>();
  owner->tap =
      EventTapThread::start(s.server, s.threads, "Tollwick test tap", kWheel, false,
                            [&, self = owner.get()](platform::EventType, platform::Event&) {
                              entered.set_value();
                              released.wait();
                              ownerGoneDuringCallback = ownerGone.load();
                              self->seen.push_back(1);  // freed memory if it had gone
                              return true;
                            });
  ASSERT_TRUE(owner->tap);
  // The wheel thread blocks inside the handler until release is set.
  std::thread wheel([&] { s.server.devices().scrollWheel(1, 0); });
  entered.get_future().wait();
  // Destroying the owner on another thread must block in the handle's release until the handler
  // returns.
  std::thread dropper([&] {
    owner.reset();
    ownerGone = true;
  });
  // The handle stops the tap first (the window server lets it go), then waits.
  EXPECT_TRUE(testing::eventually([&] { return s.server.taps().empty(); }));
  // While the handler is held back, the owner's destructor has not returned.
  EXPECT_FALSE(ownerGone);
  release.set_value();
  dropper.join();
  wheel.join();
  // The handler never saw the owner gone, so seen stayed alive for the whole call.
  EXPECT_FALSE(ownerGoneDuringCallback);
  EXPECT_TRUE(ownerGone);
  EXPECT_EQ(s.received().size(), 1u);  // the event in flight went on
  EXPECT_TRUE(testing::eventually([&] { return s.threads.liveThreads() == 0; }));
}

TEST_F(EventTapThreadTest, AHandleGivenANewTapLetsTheOldOneGoAndAMovedHandleOwnsNothing) {
  auto first = start();
  ASSERT_TRUE(first);
  const int firstId = s.server.taps().at(0).id;
  // Move construction hands the state over and leaves the source empty, while the tap itself keeps
  // its id.
  EventTapThread moved = std::move(first);
  EXPECT_FALSE(first);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved.isRunning());
  EXPECT_EQ(s.server.taps().at(0).id, firstId);
  // Move-assigning a new tap releases the old one first, so only the new tap stays registered.
  moved = start();
  ASSERT_EQ(s.server.taps().size(), 1u);
  EXPECT_NE(s.server.taps().at(0).id, firstId);
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(handled, 1);
  // Assigning an empty handle releases the tap and waits for its thread, so no tap is left
  // registered.
  moved = EventTapThread();
  EXPECT_TRUE(s.server.taps().empty());
  EXPECT_TRUE(testing::eventually([&] { return s.threads.liveThreads() == 0; }));
}

}  // namespace
}  // namespace tollwick
