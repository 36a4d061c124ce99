/*
 * Drives a simulated window server's event taps end to end. A tap is created with an event mask
 * and a C-style callback, and the source of its port is attached to a session thread's run loop.
 * Input from s.server.devices() then passes through the enabled session taps, newest first, before
 * landing in the per-application received log. RawTap records each callback's type and scroll-line
 * field under a mutex and defers to an optional answer function. Gate parks a callback so a test
 * can see what the sender and awaitListeners do while a tap is busy. Time-outs are provoked by
 * advancing the session's virtual clock from inside the callback; the last tap test uses the real
 * clock instead.
 */
#include "sim/delivery/window_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/delivery/tap_queue.h"
#include "tests/helpers/tap_session.h"

namespace tollwick::sim {
namespace {

namespace et = platform::event_type;
constexpr std::uint64_t kSecond = 1'000'000'000;
const platform::EventMask kWheel = platform::maskOf({et::scrollWheel});

// A tap driven by a plain callback, on a session thread of its own.
struct RawTap {
  // Guards types and seenLines, which callbacks append to from tap threads while the test thread
  // reads them.
  std::mutex mutex;
  std::vector<platform::EventType> types;
  std::vector<std::int64_t> seenLines;
  // When empty, the callback returns the event unchanged. Tests replace it to modify, drop or
  // substitute events.
  std::function<platform::Event*(platform::Event*)> answer;  // default: pass
  std::shared_ptr<platform::MachPort> port;

  // Signature of a tap callback. info is the RawTap pointer given to tapCreate, so the RawTap must
  // outlive its tap's thread.
  static platform::Event* callback(platform::TapProxy, platform::EventType type,
                                   platform::Event* event, void* info) {
    auto* self = static_cast<RawTap*>(info);
    {
      std::lock_guard lock(self->mutex);
      self->types.push_back(type);
      // Recorded for every call, including disable notices, so a test can tell which event values
      // the tap saw.
      self->seenLines.push_back(event->integerField(platform::field::scrollWheelEventDeltaAxis1));
    }
    // Types from tapDisabledByTimeout upward are treated as notices: they bypass answer and return
    // the event as handed.
    if (type >= et::tapDisabledByTimeout || !self->answer) return event;
    return self->answer(event);
  }
  // Returns a copy taken under the lock, so the caller can inspect it while callbacks keep
  // running.
  std::vector<platform::EventType> seenTypes() {
    std::lock_guard lock(mutex);
    return types;
  }
};

// Holds a callback until the test lets it go.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  // Set once by release and never reset, so every later pass goes straight through.
  bool open = false;
  // Counts callers that reached pass, which lets waitEntered tell the test that a callback is now
  // parked.
  int entered = 0;
  // Registers the caller and wakes waitEntered, then blocks until release; the wait predicate
  // covers both spurious wake-ups and a release that came first.
  void pass() {
    std::unique_lock lock(mutex);
    ++entered;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  void waitEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered > 0; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

// Each test gets a fresh TapSession, so permissions, clock, taps and received events never carry
// over between tests.
struct WindowServerTest : ::testing::Test {
  // Creates a head-inserted session tap; with no port, for instance when a permission is missing,
  // it returns false and starts no thread. Otherwise a named thread attaches the port's source to
  // its run loop in common modes and runs it. Waiting on ready ensures the source is attached
  // before the test sends any input.
  bool start(RawTap& tap, platform::EventMask mask, bool listenOnly = false,
             std::string name = "test tap") {
    tap.port = s.server.tapCreate(
        platform::TapLocation::session, platform::TapPlacement::headInsert,
        listenOnly ? platform::TapOptions::listenOnly : platform::TapOptions::defaultTap, mask,
        RawTap::callback, &tap);
    if (!tap.port) return false;
    auto ready = s.threads.makeSemaphore(0);
    auto port = tap.port;
    s.threads.start(name, platform::QualityOfService::userInteractive, [this, port, ready] {
      auto loop = s.threads.currentRunLoop();
      loop->addSource(s.server.createRunLoopSource(port), platform::RunLoopMode::commonModes);
      ready->signal();
      loop->run();
    });
    ready->wait();
    return true;
  }
  void setLines(platform::Event* e, std::int64_t lines) {
    e->setIntegerField(platform::field::scrollWheelEventDeltaAxis1, lines);
  }
  testing::TapSession s;
};

// With head insertion the tap created last sees each event first. Here it rewrites the line count
// to 5, and the older tap and the app see 5 instead of 1. When it then drops an event, the older
// tap never sees it and nothing new reaches the app.
TEST_F(WindowServerTest, NewestTapSeesFirstAndADroppedEventGoesNoFurther) {
  RawTap older, newer;
  ASSERT_TRUE(start(older, kWheel));
  ASSERT_TRUE(start(newer, kWheel));
  newer.answer = [this](platform::Event* e) { return setLines(e, 5), e; };
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(older.seenLines, std::vector<std::int64_t>{5});
  ASSERT_EQ(s.received().size(), 1u);
  EXPECT_EQ(s.received()[0].deltaAxis1, 5);

  newer.answer = [](platform::Event*) -> platform::Event* { return nullptr; };
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(older.seenTypes().size(), 1u);
  EXPECT_EQ(s.received().size(), 1u);
  auto taps = s.server.taps();
  ASSERT_EQ(taps.size(), 2u);
  // taps() lists newest first, and ids grow with creation order.
  EXPECT_GT(taps[0].id, taps[1].id);
  EXPECT_EQ(taps[0].threadName, "test tap");
}

// A listen-only tap is handed a copy. Its write of 9 and its nullptr return leave the delivered
// event at 1 line and do not stop it. Its callback runs after delivery, so awaitListeners must
// come before its calls are checked.
TEST_F(WindowServerTest, ListenOnlyTapObservesACopyAndCannotChangeOrDrop) {
  RawTap listener;
  ASSERT_TRUE(start(listener, kWheel, true));
  listener.answer = [this](platform::Event* e) -> platform::Event* {
    setLines(e, 9);
    return nullptr;
  };
  s.server.devices().scrollWheel(1, 0);
  ASSERT_EQ(s.received().size(), 1u);
  EXPECT_EQ(s.received()[0].deltaAxis1, 1);
  s.server.awaitListeners();
  EXPECT_EQ(listener.seenTypes(), std::vector<platform::EventType>{et::scrollWheel});
}

// In this table a modifying tap needs Accessibility, while a listen-only tap is created with
// either Accessibility or Input Monitoring. info is null because none of these taps is ever run.
TEST_F(WindowServerTest, TapNeedsItsPermission) {
  struct Case {
    bool accessibility, inputMonitoring, listenOnly, created;
  } cases[] = {{false, false, false, false}, {false, true, false, false},
               {true, false, false, true},   {false, false, true, false},
               {false, true, true, true},    {true, false, true, true}};
  for (const auto& c : cases) {
    s.permissions.set(Permission::accessibility, c.accessibility);
    s.permissions.set(Permission::inputMonitoring, c.inputMonitoring);
    auto port = s.server.tapCreate(
        platform::TapLocation::session, platform::TapPlacement::headInsert,
        c.listenOnly ? platform::TapOptions::listenOnly : platform::TapOptions::defaultTap, kWheel,
        RawTap::callback, nullptr);
    EXPECT_EQ(port != nullptr, c.created) << c.accessibility << c.inputMonitoring << c.listenOnly;
  }
}

// With a half-second limit, a callback that advances the virtual clock by a full second runs over.
// Its write of 42 is discarded, the app gets the original one line, the tap is disabled, and its
// callback is then sent a tapDisabledByTimeout notice.
TEST_F(WindowServerTest, SlowCallbackLosesItsTapAndTheEventGoesOnAsBefore) {
  s.server.setTapTimeout(kSecond / 2);
  RawTap tap;
  ASSERT_TRUE(start(tap, kWheel));
  tap.answer = [this](platform::Event* e) {
    setLines(e, 42);
    s.clock.setVirtualNow(s.clock.uptimeNanos() + kSecond);
    return e;
  };
  s.server.devices().scrollWheel(1, 0);
  ASSERT_EQ(s.received().size(), 1u);
  EXPECT_EQ(s.received()[0].deltaAxis1, 1);
  EXPECT_EQ(tap.seenTypes(),
            (std::vector<platform::EventType>{et::scrollWheel, et::tapDisabledByTimeout}));
  EXPECT_FALSE(s.server.tapIsEnabled(*tap.port));
  s.server.devices().scrollWheel(1, 0);  // a disabled tap sees nothing
  EXPECT_EQ(tap.seenTypes().size(), 2u);
  EXPECT_EQ(s.received().size(), 2u);
}

TEST_F(WindowServerTest, DisableTapOnDemandTellsTheCallbackButSleepDoesNot) {
  RawTap active, listener;
  ASSERT_TRUE(start(active, kWheel));
  ASSERT_TRUE(start(listener, kWheel, true));
  // Index 1 is the older tap, the modifying one, since taps() lists newest first.
  int activeId = s.server.taps()[1].id;
  // Disabling on demand sends the given reason to the callback as a notice. An unknown id returns
  // false and affects nothing.
  EXPECT_TRUE(s.server.disableTap(activeId, TapDisableReason::userInput));
  EXPECT_FALSE(s.server.disableTap(999, TapDisableReason::timeout));
  EXPECT_EQ(active.seenTypes(), std::vector<platform::EventType>{et::tapDisabledByUserInput});
  EXPECT_FALSE(s.server.tapIsEnabled(*active.port));

  // The tap is re-enabled, yet after sleep and wake it is disabled again while the listener stays
  // enabled. No callback receives a notice for this.
  s.server.tapEnable(*active.port, true);
  s.server.sleep();
  s.server.wake();
  EXPECT_FALSE(s.server.tapIsEnabled(*active.port));
  EXPECT_TRUE(s.server.tapIsEnabled(*listener.port));
  EXPECT_EQ(active.seenTypes().size(), 1u);
  EXPECT_TRUE(listener.seenTypes().empty());
}

// Input Monitoring is granted first so that the listener survives the loss of Accessibility.
// Revoking Accessibility invalidates the modifying tap, so its dropping answer no longer applies:
// the event reaches the app and only the listener sees it.
TEST_F(WindowServerTest, RevokedPermissionsCutTheirTapsAndInputStillArrives) {
  s.permissions.set(Permission::inputMonitoring, true);
  RawTap active, listener;
  ASSERT_TRUE(start(active, kWheel));
  ASSERT_TRUE(start(listener, kWheel, true));
  active.answer = [](platform::Event*) -> platform::Event* { return nullptr; };
  s.permissions.set(Permission::accessibility, false);
  EXPECT_FALSE(s.server.portIsValid(*active.port));
  EXPECT_TRUE(s.server.portIsValid(*listener.port));
  s.server.devices().scrollWheel(1, 0);
  s.server.awaitListeners();
  EXPECT_EQ(s.received().size(), 1u);
  EXPECT_TRUE(active.seenTypes().empty());
  EXPECT_EQ(listener.seenTypes().size(), 1u);

  s.permissions.set(Permission::inputMonitoring, false);
  EXPECT_FALSE(s.server.portIsValid(*listener.port));
  // A tap thread whose only source is gone ends, as CFRunLoopRun returns.
  EXPECT_TRUE(testing::eventually([&] { return s.threads.liveThreads() == 0; }));
}

// After portInvalidate the tap leaves taps(), the port stays invalid, and tapEnable cannot bring
// it back. Input then goes straight to the app.
TEST_F(WindowServerTest, InvalidatedPortIsUnregisteredAndItsThreadEnds) {
  RawTap tap;
  ASSERT_TRUE(start(tap, kWheel));
  s.server.portInvalidate(*tap.port);
  EXPECT_TRUE(s.server.taps().empty());
  EXPECT_FALSE(s.server.portIsValid(*tap.port));
  s.server.tapEnable(*tap.port, true);
  EXPECT_FALSE(s.server.tapIsEnabled(*tap.port));
  EXPECT_TRUE(testing::eventually([&] { return s.threads.liveThreads() == 0; }));
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(s.received().size(), 1u);
}

// Each notch is one event whose line counts are dy and dx times spin, with the sign flipped under
// natural scrolling. In these rows pointDeltaAxis1 is 10 × lines1 × spin: 1 line at spin 1 gives
// 10, and 4 lines at spin 4 give 160. Fixed-point deltas equal the line counts, and notches are
// neither continuous nor phased.
TEST_F(WindowServerTest, WheelNotchesAsTheSystemBuildsThem) {
  struct Case {
    int dy, dx, spin;
    bool natural;
    std::int64_t lines1, lines2, points1;
  } cases[] = {
      {1, 0, 1, false, 1, 0, 10}, {1, 0, 1, true, -1, 0, -10}, {-1, 0, 1, false, -1, 0, -10},
      {0, 1, 1, false, 0, 1, 0},  {1, 0, 4, false, 4, 0, 160}, {-1, 0, 4, true, 4, 0, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dy << " " << c.dx << " " << c.spin << " " << c.natural);
    s.server.received().clear();
    s.server.devices().setNaturalScrolling([n = c.natural] { return n; });
    s.server.devices().scrollWheel(c.dy, c.dx, c.spin);
    auto got = s.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, et::scrollWheel);
    EXPECT_EQ(got[0].deltaAxis1, c.lines1);
    EXPECT_EQ(got[0].deltaAxis2, c.lines2);
    EXPECT_EQ(got[0].fixedPtDeltaAxis1, double(c.lines1));
    EXPECT_EQ(got[0].fixedPtDeltaAxis2, double(c.lines2));
    EXPECT_EQ(got[0].pointDeltaAxis1, c.points1);
    EXPECT_EQ(got[0].isContinuous + got[0].scrollPhase + got[0].momentumPhase, 0);
  }
  s.server.received().clear();
  // A null natural-scrolling function counts as off. scrollWheel(3, -2) is split into three
  // one-notch events: the horizontal notches sit in the first two, and the third carries only
  // vertical.
  s.server.devices().setNaturalScrolling(nullptr);
  s.server.devices().scrollWheel(3, -2);
  auto got = s.received();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].deltaAxis1, 1);
  EXPECT_EQ(got[1].deltaAxis2, -1);
  EXPECT_EQ(got[2].deltaAxis2, 0);
}

// A trackpad swipe of 100 points under natural scrolling arrives as continuous events with
// non-positive deltas. The gesture phases run 1, 2, 2, 2, 4, and then the momentum phases run 1,
// 2, 2, 3, using the platform's began/changed/ended and begin/continue/end codes. The points of
// all nine events, momentum included, add up to -100.
TEST_F(WindowServerTest, TrackpadGestureHasPhasesThenMomentumReversedByNaturalScrolling) {
  s.server.devices().setNaturalScrolling([] { return true; });
  s.server.devices().scrollTrackpad(100, 0);
  auto got = s.received();
  std::vector<std::int64_t> phases, momentum;
  std::int64_t points = 0;
  for (const auto& e : got) {
    EXPECT_EQ(e.isContinuous, 1);
    phases.push_back(e.scrollPhase);
    momentum.push_back(e.momentumPhase);
    points += e.pointDeltaAxis1;
    EXPECT_LE(e.fixedPtDeltaAxis1, 0);
  }
  EXPECT_EQ(phases, (std::vector<std::int64_t>{1, 2, 2, 2, 4, 0, 0, 0, 0}));
  EXPECT_EQ(momentum, (std::vector<std::int64_t>{0, 0, 0, 0, 0, 1, 2, 2, 3}));
  EXPECT_EQ(points, -100);
}

TEST_F(WindowServerTest, PostedKeysArriveInOrderAfterTheEventWhoseTapPostedThem) {
  // Shift is held physically, yet the posted keys below arrive with only their own Command flag.
  s.server.devices().setHeldModifiers(platform::flag::shift);
  EXPECT_EQ(s.server.flagsState(platform::EventSourceState::hidSystem), platform::flag::shift);
  RawTap tap;
  ASSERT_TRUE(start(tap, platform::maskOf({et::otherMouseDown, et::keyDown})));
  // A button press becomes a key press, posted from inside the callback.
  tap.answer = [this](platform::Event* e) -> platform::Event* {
    // Only the button down is turned into a key press. A key down reaching this callback,
    // including the posted one, passes unchanged.
    if (e->type() != et::otherMouseDown) return e;
    auto source = s.server.createSource(platform::EventSourceState::hidSystem);
    for (bool down : {true, false}) {
      auto key = s.server.createKeyboardEvent(source.get(), 33, down);
      key->setFlags(platform::flag::command);
      s.server.post(platform::TapLocation::hid, *key);
    }
    // Returning nullptr drops the button down, so the app gets the posted keys in its place,
    // followed by the button up.
    return nullptr;
  };
  s.server.devices().pressButton(3);
  auto got = s.received();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, et::keyDown);
  EXPECT_EQ(got[0].keyCode, 33);
  EXPECT_EQ(got[0].flags, platform::flag::command);
  EXPECT_EQ(got[1].type, et::keyUp);
  EXPECT_EQ(got[2].type, et::otherMouseUp);
  EXPECT_EQ(got[2].buttonNumber, 3);
  // The posted key down went through the session tap too.
  EXPECT_EQ(tap.seenTypes(), (std::vector<platform::EventType>{et::otherMouseDown, et::keyDown}));
}

// Events are logged under whatever name setFrontmost returns and are looked up with that same
// name. Without Accessibility a post is silently dropped, preflight reports false, and the request
// returns false while still being counted once.
TEST_F(WindowServerTest, PostingNeedsAccessibilityAndGoesToTheFrontmostApp) {
  auto key = s.server.createKeyboardEvent(nullptr, 30, true);
  s.server.received().setFrontmost([] { return std::string(); });
  s.server.post(platform::TapLocation::hid, *key);
  EXPECT_EQ(s.server.received().events("").size(), 1u);
  EXPECT_TRUE(s.server.preflightPostEventAccess());
  s.permissions.set(Permission::accessibility, false);
  s.server.post(platform::TapLocation::hid, *key);
  EXPECT_EQ(s.server.received().events("").size(), 1u);
  EXPECT_FALSE(s.server.preflightPostEventAccess());
  EXPECT_FALSE(s.server.requestPostEventAccess());
  EXPECT_EQ(s.permissions.accessibilityRequests.load(), 1);
}

// The cursor accumulates deltas: (3, -4) + (1, 1) = (4, -3).
TEST_F(WindowServerTest, MouseMotionMovesTheCursor) {
  s.server.devices().moveMouse(3, -4);
  s.server.devices().moveMouse(1, 1);
  EXPECT_EQ(s.server.devices().cursor().x, 4);
  EXPECT_EQ(s.server.devices().cursor().y, -3);
  ASSERT_EQ(s.received().size(), 2u);
  EXPECT_EQ(s.received()[1].type, et::mouseMoved);
}

// A tap may return a different event. The older tap and the app then get that event with its own
// fields, including timestamp 77. replacement lives on the test's stack and outlives the delivery,
// because scrollWheel returns only after the modifying taps have answered.
TEST_F(WindowServerTest, ATapMayGiveBackAnotherEventWhichTheNextTapAndTheAppGet) {
  RawTap older, newer;
  ASSERT_TRUE(start(older, kWheel));
  ASSERT_TRUE(start(newer, kWheel));
  SessionEvent replacement(et::scrollWheel, 77);
  setLines(&replacement, 7);
  newer.answer = [&](platform::Event*) { return &replacement; };
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(older.seenLines, std::vector<std::int64_t>{7});
  ASSERT_EQ(s.received().size(), 1u);
  EXPECT_EQ(s.received()[0].deltaAxis1, 7);
  EXPECT_EQ(s.received()[0].timestamp, 77u);
}

// A slow modifying tap's event goes on as it was handed, however many fields
// and flags the callback wrote.
TEST_F(WindowServerTest, ASlowTapsWritesAreAllUndone) {
  s.server.setTapTimeout(kSecond / 2);
  for (std::uint32_t writes : {1u, 16u, 17u, 60u}) {
    SCOPED_TRACE(writes);
    RawTap tap;
    ASSERT_TRUE(start(tap, kWheel));
    tap.answer = [&](platform::Event* e) {
      for (std::uint32_t f = 0; f < writes; ++f) {
        e->setIntegerField(f % 40, 1000 + f);
        if (f % 3 == 0) e->setDoubleField(60 + f % 20, 0.5 + f);
      }
      e->setFlags(platform::flag::command);
      s.clock.setVirtualNow(s.clock.uptimeNanos() + kSecond);
      return e;
    };
    s.server.received().clear();
    s.server.devices().scrollWheel(1, 0);
    auto got = s.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].deltaAxis1, 1);
    EXPECT_EQ(got[0].fixedPtDeltaAxis1, 1.0);
    EXPECT_EQ(got[0].pointDeltaAxis1, 10);
    EXPECT_EQ(got[0].flags, 0u);
    EXPECT_EQ(got[0].buttonNumber, 0);
    EXPECT_FALSE(s.server.tapIsEnabled(*tap.port));
    // Removes this round's tap so the next round's new tap is the only one in the chain.
    s.server.portInvalidate(*tap.port);
  }
}

// A listener's callback runs off the sender's path. Both scrolls return and reach the app while
// the first callback is parked, but awaitListeners on another thread must not return until the
// gate opens. Afterwards the listener has seen both events in order.
TEST_F(WindowServerTest, AListenerInItsCallbackDoesNotHoldUpTheSenderButAwaitingWaitsForIt) {
  RawTap listener;
  ASSERT_TRUE(start(listener, kWheel, true));
  Gate gate;
  listener.answer = [&](platform::Event* e) { return gate.pass(), e; };
  s.server.devices().scrollWheel(1, 0);  // returns while the callback is held
  s.server.devices().scrollWheel(-1, 0);
  EXPECT_EQ(s.received().size(), 2u);
  gate.waitEntered();
  std::atomic<bool> settled{false};
  std::atomic<std::size_t> seenWhenSettled{0};
  std::thread settler([&] {
    s.server.awaitListeners();
    seenWhenSettled = listener.seenTypes().size();
    settled = true;
  });
  // Only gives an early return the chance to show up; a pass here does not prove the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a chance to return too early
  EXPECT_FALSE(settled.load());
  gate.release();
  settler.join();
  EXPECT_EQ(seenWhenSettled.load(), 2u);
  EXPECT_EQ(listener.seenLines, (std::vector<std::int64_t>{1, -1}));
}

// Awaiting the listeners waits for each one's own events: a fast listener finishing a
// later delivery, made from another thread, does not stand in for a slow one.
TEST_F(WindowServerTest, AwaitingListenersWaitsForTheSlowOneWhateverOthersFinish) {
  RawTap slow, fast;
  ASSERT_TRUE(start(slow, kWheel, true, "slow"));
  ASSERT_TRUE(start(fast, kWheel, true, "fast"));
  Gate gate;
  std::atomic<int> slowDone{0};
  slow.answer = [&](platform::Event* e) {
    gate.pass();
    ++slowDone;
    return e;
  };
  s.server.devices().scrollWheel(1, 0);
  gate.waitEntered();
  ASSERT_TRUE(testing::eventually([&] { return fast.seenTypes().size() == 1; }));
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the settle below has begun
    s.server.devices().scrollWheel(-1, 0);
    testing::eventually([&] { return fast.seenTypes().size() == 2; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a chance to return too early
    gate.release();
  });
  s.server.awaitListeners();
  EXPECT_GE(slowDone.load(), 1);
  other.join();
  s.server.awaitListeners();
  EXPECT_EQ(slow.seenLines, (std::vector<std::int64_t>{1, -1}));
}

// A listener that does not keep up loses what does not fit and its tap, and
// is told once it has caught up; enabled again, it hears again.
TEST_F(WindowServerTest, AFullListenerQueueDropsTheEventAndDisablesTheTap) {
  RawTap listener;
  ASSERT_TRUE(start(listener, kWheel, true));
  Gate gate;
  listener.answer = [&](platform::Event* e) { return gate.pass(), e; };
  const std::size_t fits = TapQueue::kEvents;
  for (std::size_t i = 0; i < fits; ++i) s.server.devices().scrollWheel(1, 0);
  EXPECT_TRUE(s.server.tapIsEnabled(*listener.port));
  s.server.devices().scrollWheel(-1, 0);  // no room
  EXPECT_FALSE(s.server.tapIsEnabled(*listener.port));
  s.server.devices().scrollWheel(-1, 0);  // a disabled tap is handed nothing
  EXPECT_EQ(s.received().size(), fits + 2);
  gate.release();
  s.server.awaitListeners();
  auto types = listener.seenTypes();
  ASSERT_EQ(types.size(), fits + 1);
  EXPECT_EQ(types.back(), et::tapDisabledByTimeout);
  EXPECT_EQ(std::vector<std::int64_t>(listener.seenLines.begin(), listener.seenLines.end() - 1),
            std::vector<std::int64_t>(fits, 1));

  // Re-enabled, the listener gets new events again.
  s.server.tapEnable(*listener.port, true);
  s.server.devices().scrollWheel(-1, 0);
  s.server.awaitListeners();
  EXPECT_EQ(listener.seenTypes().size(), fits + 2);
  EXPECT_EQ(listener.seenLines.back(), -1);
}

// A listener's time-out is judged on its own thread, so the sender delivers at once. Advancing the
// clock by a full second against a half-second limit disables the tap and sends a time-out notice.
// Advancing it by exactly the limit keeps the tap, so only a longer run disables it.
TEST_F(WindowServerTest, ASlowListenerLosesItsTapWithoutTheSenderWaiting) {
  s.server.setTapTimeout(kSecond / 2);
  RawTap listener;
  ASSERT_TRUE(start(listener, kWheel, true));
  Gate gate;
  listener.answer = [&](platform::Event* e) {
    gate.pass();
    s.clock.setVirtualNow(s.clock.uptimeNanos() + kSecond);
    return e;
  };
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(s.received().size(), 1u);  // delivered while the callback is held
  gate.release();
  s.server.awaitListeners();
  EXPECT_EQ(listener.seenTypes(),
            (std::vector<platform::EventType>{et::scrollWheel, et::tapDisabledByTimeout}));
  EXPECT_FALSE(s.server.tapIsEnabled(*listener.port));
  EXPECT_EQ(s.received()[0].deltaAxis1, 1);

  // Just within the time-out keeps the tap.
  s.server.tapEnable(*listener.port, true);
  listener.answer = [&](platform::Event* e) {
    s.clock.setVirtualNow(s.clock.uptimeNanos() + kSecond / 2);
    return e;
  };
  s.server.devices().scrollWheel(1, 0);
  s.server.awaitListeners();
  EXPECT_TRUE(s.server.tapIsEnabled(*listener.port));
  EXPECT_EQ(listener.seenTypes().size(), 3u);
}

// A listener cut off with events waiting: they are let go, settle does not
// hang, and the callback in flight finishes.
TEST_F(WindowServerTest, AnInvalidatedListenerLetsItsQueueGo) {
  RawTap listener;
  ASSERT_TRUE(start(listener, kWheel, true));
  Gate gate;
  listener.answer = [&](platform::Event* e) { return gate.pass(), e; };
  for (int i = 0; i < 4; ++i) s.server.devices().scrollWheel(1, 0);
  gate.waitEntered();
  s.server.portInvalidate(*listener.port);
  gate.release();
  s.server.awaitListeners();
  EXPECT_EQ(listener.seenTypes().size(), 1u);
  EXPECT_TRUE(testing::eventually([&] { return s.threads.liveThreads() == 0; }));
}

// A modifying tap whose run loop ends before it takes the event: the sender
// is answered at once and the event goes on untouched.
TEST_F(WindowServerTest, ARunLoopThatEndsWithAnEventHandedOverDoesNotHangTheSender) {
  RawTap tap;
  tap.port = s.server.tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                platform::TapOptions::defaultTap, kWheel, RawTap::callback, &tap);
  ASSERT_TRUE(tap.port);
  tap.answer = [this](platform::Event* e) { return setLines(e, 9), e; };
  auto attached = s.threads.makeSemaphore(0);
  auto end = s.threads.makeSemaphore(0);
  auto port = tap.port;
  s.threads.start(
      "never runs", platform::QualityOfService::userInteractive, [this, port, attached, end] {
        auto loop = s.threads.currentRunLoop();
        loop->addSource(s.server.createRunLoopSource(port), platform::RunLoopMode::commonModes);
        attached->signal();
        end->wait();
        loop->stop();
        loop->run();  // stopped before it began: winds down at once
      });
  attached->wait();
  std::thread sender([&] { s.server.devices().scrollWheel(1, 0); });
  // Gives the sender time to hand the event to the tap before the loop is ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time to hand it over
  end->signal();
  sender.join();
  ASSERT_EQ(s.received().size(), 1u);
  EXPECT_EQ(s.received()[0].deltaAxis1, 1);
  EXPECT_TRUE(tap.seenTypes().empty());
}

// On the real clock a tap whose thread is busy elsewhere never begins the
// event: the sender goes on after the time-out with the event untouched, and
// the tap, disabled, is told when its thread is free.
TEST(WindowServerRealClock, AnEventNotBegunInTimeIsWithdrawn) {
  SessionClock clock{SessionClock::Mode::real};
  Permissions permissions;
  permissions.set(Permission::accessibility, true);
  WindowServer server(permissions, clock);
  server.received().setFrontmost([] { return std::string("app"); });
  server.setTapTimeout(20'000'000);
  SessionThreads threads;
  RawTap tap;
  tap.answer = [](platform::Event* e) {
    return e->setIntegerField(platform::field::scrollWheelEventDeltaAxis1, 9), e;
  };
  tap.port = server.tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                              platform::TapOptions::defaultTap, kWheel, RawTap::callback, &tap);
  ASSERT_TRUE(tap.port);
  auto ready = threads.makeSemaphore(0);
  std::shared_ptr<platform::RunLoop> loop;
  auto port = tap.port;
  threads.start("busy tap", platform::QualityOfService::userInteractive, [&, port, ready] {
    loop = threads.currentRunLoop();
    loop->addSource(server.createRunLoopSource(port), platform::RunLoopMode::commonModes);
    ready->signal();
    loop->run();
  });
  ready->wait();
  Gate busy;
  // perform runs the block on the tap's thread, and the gate holds it there so the tap's source
  // cannot be serviced.
  loop->perform([&] { busy.pass(); });
  busy.waitEntered();
  server.devices().scrollWheel(1, 0);
  auto got = server.received().events("app");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].deltaAxis1, 1);
  EXPECT_FALSE(server.tapIsEnabled(*tap.port));
  busy.release();
  EXPECT_TRUE(testing::eventually([&] {
    return tap.seenTypes() == std::vector<platform::EventType>{et::tapDisabledByTimeout};
  }));
  // Invalidating the port removes the loop's only source, so its run ends and joinAll can return.
  server.portInvalidate(*tap.port);
  threads.joinAll();
}

// An application keeps only its most recent events, oldest first, and counts
// all of them; each application has a ring of its own.
TEST(WindowServerReceived, KeepsTheMostRecentEventsAndCountsAll) {
  tollwick::testing::TapSession s;
  std::string front = "com.apple.Safari";
  s.server.received().setFrontmost([&] { return front; });
  const std::size_t total = ReceivedEventLog::kKept + 7;
  for (std::size_t i = 0; i < total; ++i) {
    SessionEvent e(et::scrollWheel, i);
    s.server.deliver(e);
  }
  front = "com.apple.TextEdit";
  SessionEvent other(et::scrollWheel, 99);
  s.server.deliver(other);

  EXPECT_EQ(s.server.received().count("com.apple.Safari"), total);
  auto kept = s.server.received().events("com.apple.Safari");
  ASSERT_EQ(kept.size(), ReceivedEventLog::kKept);
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i].timestamp, i + 7);
  EXPECT_EQ(s.server.received().count("com.apple.TextEdit"), 1u);
  EXPECT_EQ(s.server.received().events("com.apple.TextEdit").size(), 1u);
  s.server.received().clear();
  EXPECT_EQ(s.server.received().count("com.apple.Safari"), 0u);
}

}  // namespace
}  // namespace tollwick::sim
