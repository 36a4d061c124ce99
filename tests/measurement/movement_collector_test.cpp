#include "measurement/movement_collector.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "sim/events/session_event.h"
#include "sim/hid/motion_handoff.h"
#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using testing::kMillis;

// A collector on the session's real threads, fed by the session's HID event
// system and window server on the virtual clock.
class MovementCollectorTest : public testing::AgentFixture {
 protected:
  void SetUp() override {
    session->setPermission(sim::Permission::inputMonitoring, true);
    mouse = session->hid.firstMouse();
    base = session->now() + 1'000'000'000;
    collector = std::make_shared<MovementCollector>(session->platform());
  }
  void TearDown() override {
    if (collector) collector->stop();
  }
  // One report's values, handed to the collector before this returns.
  void values(std::int64_t dx, std::int64_t dy, std::uint64_t stamp) {
    session->hid.reportMotion(handoff, mouse, dx, dy, stamp);
    handoff.awaitDone();
  }
  void pointerAt(std::uint64_t millis, double dx = 1) {
    session->clock.setVirtualNow(base + millis * kMillis);
    session->windowServer.devices().moveMouse(dx, 0);
    session->windowServer.awaitListeners();  // the listener has seen it
  }
  std::pair<double, std::int64_t> pending() { return collector->pendingMotion(); }
  std::vector<MovementCollector::Sample> kept() { return collector->windows(); }
  void setPhase(std::int64_t phase) { collector->setPhase(phase); }

  std::uint64_t mouse = 0;
  sim::MotionHandoff handoff;
  std::uint64_t base = 0;
  std::shared_ptr<MovementCollector> collector;
};

TEST_F(MovementCollectorTest, RebuildsReportsFromTheirTimestamps) {
  ASSERT_TRUE(collector->start());
  values(3, 4, 100);
  EXPECT_EQ(pending(), std::make_pair(0.0, std::int64_t(0)));  // not yet complete
  values(0, 0, 200);
  EXPECT_EQ(pending(), std::make_pair(5.0, std::int64_t(1)));
  values(7, 0, 300);  // the empty report before it adds nothing
  EXPECT_EQ(pending(), std::make_pair(5.0, std::int64_t(1)));
  // Values of other elements play no part.
  collector->handleValue({0x01, 0x38, 9, 400});
  collector->handleValue({0x09, 0x30, 9, 400});
  EXPECT_EQ(pending(), std::make_pair(5.0, std::int64_t(1)));
  MovementCollector::inputValueCallback(nullptr, 0, nullptr, {0x01, 0x30, 5, 500});
  EXPECT_EQ(pending(), std::make_pair(5.0, std::int64_t(1)));
}

TEST_F(MovementCollectorTest, WindowsCloseFrom30MsAndDropFrom90Ms) {
  ASSERT_TRUE(collector->start());
  setPhase(1);
  values(4, 0, 1);
  pointerAt(0);  // opens the first window; the counts before it are dropped
  EXPECT_TRUE(kept().empty());
  EXPECT_EQ(pending().second, 0);
  for (std::uint64_t ms : {10, 20, 30}) {
    values(4, 0, 1 + ms);
    pointerAt(ms, 2);
  }
  ASSERT_EQ(kept().size(), 1u);
  const auto w = kept()[0];
  EXPECT_DOUBLE_EQ(w.seconds, 0.03);
  EXPECT_DOUBLE_EQ(w.counts, 12);  // three reports done, the fourth pending
  EXPECT_DOUBLE_EQ(w.reports, 3);
  EXPECT_DOUBLE_EQ(w.points, 6);
  EXPECT_DOUBLE_EQ(w.travelled, 6);
  EXPECT_EQ(w.phase, 1);

  for (std::uint64_t ms : {40, 130}) {  // 0.1 s after the window's start
    values(4, 0, 1 + ms);
    pointerAt(ms);
  }
  EXPECT_EQ(kept().size(), 1u);
}

TEST_F(MovementCollectorTest, KeepsOnlyWindowsThatCarryEnoughMotion) {
  struct Case {
    const char* what;
    bool open;
    std::int64_t phase;
    double seconds, counts;
    std::int64_t reports;
    bool kept;
  } cases[] = {
      {"enough", true, 1, 0.05, 4, 2, true},
      {"3.9 counts", true, 1, 0.05, 3.9, 2, false},
      {"a single report", true, 2, 0.05, 40, 1, false},
      {"phase 0", true, 0, 0.05, 40, 5, false},
      {"90 ms", true, 3, 0.09, 40, 5, false},
      {"just under 90 ms", true, 3, 0.0899, 40, 5, true},
      {"no window open", false, 1, 0.05, 40, 5, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MovementCollector::keepsWindow(c.open, c.phase, c.seconds, c.counts, c.reports),
              c.kept)
        << c.what;
}

TEST_F(MovementCollectorTest, StopLeavesNothingRunningAndASecondStopCallsNothing) {
  const int before = session->threads.liveThreads();
  ASSERT_TRUE(collector->start());
  // One thread: the manager is scheduled on the listener's.
  EXPECT_EQ(session->threads.liveThreads(), before + 1);
  auto taps = session->windowServer.taps();
  ASSERT_FALSE(taps.empty());
  EXPECT_EQ(taps.back().threadName, "Tollwick measurement: pointer");
  EXPECT_TRUE(taps.back().listenOnly);
  // Moved, left, right and other dragged: 5, 6, 7 and 27.
  EXPECT_EQ(taps.back().mask, 0x80000E0u);

  EXPECT_TRUE(collector->isCollecting());
  collector->stop();
  EXPECT_FALSE(collector->isCollecting());
  session->threads.joinAll();
  EXPECT_EQ(session->threads.liveThreads(), before);
  for (const auto& tap : session->windowServer.taps()) EXPECT_FALSE(tap.valid);
  collector->stop();
  EXPECT_EQ(session->threads.liveThreads(), before);
  // Motion after the stop reaches nobody.
  values(4, 0, 9);
  EXPECT_EQ(pending().second, 0);
}

// A pointer event whose location is read only once the test lets it go: the
// collector's callback is in flight meanwhile.
class HeldEvent : public sim::SessionEvent {
 public:
  HeldEvent() : SessionEvent(platform::event_type::mouseMoved, 0, {5, 5}) {}
  platform::Point location() const override {
    inFlight.set_value();
    release.get_future().wait();
    return SessionEvent::location();
  }
  mutable std::promise<void> inFlight;
  mutable std::promise<void> release;
};

// The measurement drops its collector right after stop(); a callback already
// running keeps it alive until it returns.
TEST_F(MovementCollectorTest, ACallbackInFlightKeepsTheCollectorAlive) {
  ASSERT_TRUE(collector->start());
  void* tap = collector->tapContext();
  std::weak_ptr<MovementCollector> watch = collector;
  HeldEvent event;
  std::thread callback(
      [&] { EventTapThread::tapCallback({}, platform::event_type::mouseMoved, &event, tap); });
  event.inFlight.get_future().wait();
  collector->stop();
  collector.reset();
  session->threads.joinAll();  // the tap's thread has ended
  EXPECT_FALSE(watch.expired());
  event.release.set_value();
  callback.join();
  EXPECT_TRUE(watch.expired());
  // The collector let its tap go as it went: pointer motion now reaches no
  // measurement listener and passes.
  for (const auto& left : session->windowServer.taps())
    EXPECT_NE(left.threadName, "Tollwick measurement: pointer");
  const std::string front = session->workspace.frontmostBundle();
  const auto before = session->windowServer.received().count(front);
  session->windowServer.devices().moveMouse(1, 0);
  EXPECT_EQ(session->windowServer.received().count(front), before + 1);
}

TEST_F(MovementCollectorTest, RefusedWithoutInputMonitoringStartsNothing) {
  session->setPermission(sim::Permission::inputMonitoring, false);
  const int before = session->threads.liveThreads();
  const auto taps = session->windowServer.taps().size();
  EXPECT_FALSE(collector->start());
  EXPECT_FALSE(collector->isCollecting());
  EXPECT_EQ(collector->tapContext(), nullptr);
  EXPECT_EQ(session->threads.liveThreads(), before);
  EXPECT_EQ(session->windowServer.taps().size(), taps);
}

}  // namespace
}  // namespace tollwick
