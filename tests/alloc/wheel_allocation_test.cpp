// Counts heap allocations made on the calling thread while a flag is set, to
// show that the wheel path, the side-button pass-through path, latency
// recording and the tap callback allocate nothing; and all the process's
// allocations, to show that the window server hands events to a modifying
// and a listen-only tap without allocating.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <string>
#include <thread>

#include "input/mouse_tap.h"
#include "sim/events/received_event_log.h"
#include "sim/events/session_event.h"
#include "support/event_tap_thread.h"
#include "tests/helpers/counting_allocator.h"
#include "tests/helpers/tap_session.h"
#include "tests/helpers/tap_switches.h"

namespace tollwick {
namespace {

namespace fld = platform::field;

using testutil::allocationsDuring;

TEST(WheelAllocationTest, WheelPathAndTapCallbackAllocateNothing) {
  // The counter does see an allocation.
  EXPECT_EQ(allocationsDuring([] {
              std::string text(100, 'x');
              asm volatile("" : : "g"(text.data()) : "memory");  // keep the allocation
            }),
            1);

  testing::TapSession s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase, s.logger);
  testing::setFrontmostApp(mouseTap,
                           "com.apple.SafariTechnologyPreview");  // longer than a short string
  testing::setNaturalScrolling(mouseTap, true);
  mouseTap.update();
  ASSERT_TRUE(mouseTap.tapRunning());
  sim::SessionEvent event(platform::event_type::scrollWheel, 0);
  event.setIntegerField(fld::scrollWheelEventDeltaAxis1, 1);
  event.setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis1, 1.0);

  EXPECT_EQ(
      allocationsDuring([&] { mouseTap.handleEvent(platform::event_type::scrollWheel, event); }),
      0);
  EXPECT_EQ(event.integerField(fld::scrollWheelEventDeltaAxis1), -3);
  platform::Event* passed = nullptr;
  EXPECT_EQ(allocationsDuring([&] {
              passed = EventTapThread::tapCallback({}, platform::event_type::scrollWheel, &event,
                                                   mouseTap.currentTap().callbackContext());
            }),
            0);
  EXPECT_EQ(passed, &event);
  EXPECT_EQ(event.integerField(fld::scrollWheelEventDeltaAxis1), 3);

  // No wheel setting makes the path allocate: counts, zoom off, an app left alone.
  testing::setScrollCounts(mouseTap, 100, 100);
  testing::setControlZoom(mouseTap, false);
  EXPECT_EQ(
      allocationsDuring([&] { mouseTap.handleEvent(platform::event_type::scrollWheel, event); }),
      0);
  EXPECT_EQ(event.integerField(fld::scrollWheelEventDeltaAxis1), -100);
  testing::setLeftAloneApps(mouseTap, {"com.example.Game", "com.apple.SafariTechnologyPreview"});
  EXPECT_EQ(
      allocationsDuring([&] { mouseTap.handleEvent(platform::event_type::scrollWheel, event); }),
      0);
  EXPECT_EQ(event.integerField(fld::scrollWheelEventDeltaAxis1), -100);  // left as it came
  mouseTap.stop();
}

TEST(WheelAllocationTest, ButtonPassThroughAndLatencyRecordingAllocateNothing) {
  testing::TapSession s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase, s.logger);
  // The constant tables are built on first use.
  testing::setFrontmostApp(mouseTap, "com.example.warm-up");
  sim::SessionEvent first(platform::event_type::otherMouseDown, 0);
  first.setIntegerField(fld::mouseEventButtonNumber, 4);
  mouseTap.handleEvent(platform::event_type::otherMouseDown, first);
  testing::setFrontmostApp(mouseTap, "com.apple.TextEdit.outside-the-table");
  for (auto type : {platform::event_type::otherMouseDown, platform::event_type::otherMouseUp}) {
    sim::SessionEvent button(type, 0);
    button.setIntegerField(fld::mouseEventButtonNumber, 3);
    EXPECT_EQ(allocationsDuring([&] { EXPECT_TRUE(mouseTap.handleEvent(type, button)); }), 0);
  }

  mouseTap.setMeasuresLatency(true);
  s.timeBase.timebase();  // read once, before counting
  sim::SessionEvent wheel(platform::event_type::scrollWheel, s.clock.uptimeNanos());
  wheel.setIntegerField(fld::scrollWheelEventDeltaAxis1, 1);
  EXPECT_EQ(allocationsDuring([&] {
              for (int i = 0; i < 99; ++i)
                mouseTap.handleEvent(platform::event_type::scrollWheel, wheel);
            }),
            0);
  EXPECT_EQ(mouseTap.latencyStats().count, 99);
  mouseTap.handleEvent(platform::event_type::scrollWheel, wheel);  // the batch's log line
  EXPECT_EQ(mouseTap.latencyStats().count, 0);
  EXPECT_EQ(
      allocationsDuring([&] { mouseTap.handleEvent(platform::event_type::scrollWheel, wheel); }),
      0);
}

TEST(WheelAllocationTest, MiddlePressesHeldForAutoscrollAllocateNothing) {
  testing::TapSession s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase, s.logger);
  testing::setFrontmostApp(mouseTap, "com.apple.SafariTechnologyPreview");
  auto event = [](platform::EventType type, std::int64_t button) {
    sim::SessionEvent e(type, 0);
    e.setIntegerField(fld::mouseEventButtonNumber, button);
    return e;
  };
  sim::SessionEvent press = event(platform::event_type::otherMouseDown, 2);
  sim::SessionEvent drag = event(platform::event_type::otherMouseDragged, 2);
  drag.setLocation({2, 1});  // within a click
  sim::SessionEvent left = event(platform::event_type::leftMouseDown, 0);
  sim::SessionEvent leftUp = event(platform::event_type::leftMouseUp, 0);
  // A thousand presses, each held back (the one before it lost its release),
  // and the other buttons' presses that end a hold, swallowed with their releases.
  EXPECT_EQ(allocationsDuring([&] {
              for (int i = 0; i < 1000; ++i) {
                EXPECT_FALSE(mouseTap.handleEvent(platform::event_type::otherMouseDown, press));
                EXPECT_FALSE(mouseTap.handleEvent(platform::event_type::otherMouseDragged, drag));
              }
              EXPECT_FALSE(mouseTap.handleEvent(platform::event_type::leftMouseDown, left));
              EXPECT_FALSE(mouseTap.handleEvent(platform::event_type::leftMouseUp, leftUp));
              EXPECT_TRUE(mouseTap.handleEvent(platform::event_type::leftMouseDown, left));
            }),
            0);
}

TEST(WheelAllocationTest, DeliveryThroughAModifyingAndAListenOnlyTapAllocatesNothing) {
  testing::TapSession s;
  s.server.received().setFrontmost([] { return std::string("short.app"); });  // no heap string
  std::atomic<int> heard{0};
  auto rewrite = EventTapThread::start(s.server, s.threads, "rewrite",
                                       platform::maskOf({platform::event_type::scrollWheel}), false,
                                       [](platform::EventType, platform::Event& e) {
                                         e.setIntegerField(fld::scrollWheelEventDeltaAxis1, 3);
                                         return true;
                                       });
  auto listen = EventTapThread::start(
      s.server, s.threads, "listen", platform::maskOf({platform::event_type::scrollWheel}), true,
      [&](platform::EventType, platform::Event& e) {
        heard += int(e.integerField(fld::scrollWheelEventDeltaAxis1));
        return true;
      });
  ASSERT_TRUE(rewrite.isRunning());
  ASSERT_TRUE(listen.isRunning());
  auto send = [&](int n) {
    for (int i = 0; i < n; ++i) {
      sim::SessionEvent event(platform::event_type::scrollWheel, 0);
      event.setIntegerField(fld::scrollWheelEventDeltaAxis1, 1);
      s.server.deliver(event);
      s.server.awaitListeners();  // the listener keeps up: none is dropped
    }
  };
  send(int(sim::ReceivedEventLog::kKept) + 1);  // the application's record grows once
  heard = 0;
  const long before = testutil::allocationCount();
  send(500);
  EXPECT_EQ(testutil::allocationCount() - before, 0);
  EXPECT_EQ(heard.load(), 500);  // the newest tap, the listener, hears first
  auto got = s.server.received().events("short.app");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().deltaAxis1, 3);
}

// What awaiting the listeners needs is set aside on its first call, whether
// or not a listener lagged then: a listener behind for the first time later
// (as on a loaded machine) costs no allocation.
TEST(WheelAllocationTest, AwaitingAListenerBehindForTheFirstTimeAllocatesNothing) {
  testing::TapSession s;
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  auto listen = EventTapThread::start(s.server, s.threads, "listen",
                                      platform::maskOf({platform::event_type::scrollWheel}), true,
                                      [gate](platform::EventType, platform::Event&) {
                                        gate.wait();
                                        return true;
                                      });
  ASSERT_TRUE(listen.isRunning());
  s.server.awaitListeners();  // nobody behind
  sim::SessionEvent event(platform::event_type::scrollWheel, 0);
  s.server.deliver(event);  // the listener is held at it
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    open.set_value();
  });
  EXPECT_EQ(testutil::allocationsDuring([&] { s.server.awaitListeners(); }), 0);
  opener.join();
}

}  // namespace
}  // namespace tollwick
