// Event taps, keyboard events and their fields, posting, and the
// Accessibility permission.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

namespace et = platform::event_type;
namespace field = platform::field;
namespace flag = platform::flag;
using platform::TapLocation;
using platform::TapOptions;
using platform::TapPlacement;

constexpr std::uint16_t kF13 = 0x69;  // types nothing in any application

// A keyboard event made in code reports its type and key, and its flags and fields can be
// rewritten after it is made. Both key-down and key-up are checked.
TEST_F(ContractTest, KeyboardEventsCarryTheirKeyAndTakeFieldsAndFlags) {
  auto& events = platform().events;
  auto source = events.createSource(platform::EventSourceState::hidSystem);  // may be none
  for (bool down : {true, false}) {
    auto event =
        events.createKeyboardEvent(source.get(), platform::key_code::ansiLeftBracket, down);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->type(), down ? et::keyDown : et::keyUp);
    EXPECT_EQ(event->integerField(field::keyboardEventKeycode),
              platform::key_code::ansiLeftBracket);

    // setFlags replaces the flags rather than adding to them: setting 0 after the other masks
    // reads back 0.
    for (auto flags : {flag::command, flag::shift | flag::alternate, platform::EventFlags{0}}) {
      event->setFlags(flags);
      EXPECT_EQ(event->flags(), flags);
    }
    event->setIntegerField(field::keyboardEventKeycode, platform::key_code::ansiRightBracket);
    EXPECT_EQ(event->integerField(field::keyboardEventKeycode),
              platform::key_code::ansiRightBracket);
    event->setIntegerField(field::keyboardEventAutorepeat, 1);
    EXPECT_EQ(event->integerField(field::keyboardEventAutorepeat), 1);
  }
}

// Returns each event unchanged. It is only used where the tap is expected not to be made.
platform::Event* passOn(platform::TapProxy, platform::EventType, platform::Event* event, void*) {
  return event;
}

// Without Accessibility, the preflight and tapCreate both report nothing. A backend that cannot
// take the permission away skips the test with its reason.
TEST_F(ContractTest, ATapWithoutItsPermissionIsNone) {
  CONTRACT_PLAY(backend().withoutAccessibility());
  auto& events = platform().events;
  EXPECT_FALSE(events.preflightPostEventAccess());
  EXPECT_EQ(events.tapCreate(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultTap,
                             platform::maskOf({et::scrollWheel}), &passOn, nullptr),
            nullptr);
}

// One tap thread as the agent starts it: the ports' sources on its run loop,
// known to the starter through the semaphore handshake, the taps enabled.
class TapThread {
 public:
  // Blocks until the new thread has added every port's run-loop source and signalled ready. It
  // then enables the taps from the calling thread, so on return every tap is enabled and served by
  // a running loop.
  TapThread(platform::Platform& p, std::vector<std::shared_ptr<platform::MachPort>> ports)
      : p_(p), shared_(std::make_shared<Shared>()) {
    shared_->ports = std::move(ports);
    shared_->ready = p.threads.makeSemaphore(0);
    shared_->ended = p.threads.makeSemaphore(0);
    p.threads.start("Tollwick contract tap", platform::QualityOfService::userInteractive,
                    [s = shared_, &p] {
                      // runLoop is written on the tap thread before ready is signalled. stop()
                      // reads it on the caller only after ready->wait(), and the semaphore orders
                      // the two.
                      s->runLoop = p.threads.currentRunLoop();
                      for (auto& port : s->ports)
                        s->runLoop->addSource(p.events.createRunLoopSource(port),
                                              platform::RunLoopMode::commonModes);
                      s->ready->signal();
                      // Returns only after stop() stops this run loop. `ended` is signalled after
                      // that.
                      s->runLoop->run();
                      s->ended->signal();
                    });
    shared_->ready->wait();
    for (auto& port : shared_->ports) p.events.tapEnable(*port, true);
  }
  // Invalidating a port takes its source off the run loop; the stop ends it.
  void stop() {
    // Callers must call stop() themselves, because the class does nothing on destruction. stop()
    // waits for `ended`, so the thread has left run() before the test goes on.
    for (auto& port : shared_->ports) p_.events.portInvalidate(*port);
    shared_->runLoop->stop();
    shared_->ended->wait();
  }

 private:
  struct Shared {
    std::vector<std::shared_ptr<platform::MachPort>> ports;
    std::shared_ptr<platform::Semaphore> ready;
    std::shared_ptr<platform::Semaphore> ended;
    std::shared_ptr<platform::RunLoop> runLoop;
  };
  platform::Platform& p_;
  std::shared_ptr<Shared> shared_;
};

// The tap's side: what its callback saw, on its own thread.
struct TapState {
  // `slow` starts true and exchange(false) clears it, so only the first key-down is delayed.
  std::shared_ptr<platform::MachPort> port;
  platform::EventServices* events = nullptr;
  std::atomic<int> keys{0};
  std::atomic<bool> disabledByTimeout{false};
  std::atomic<bool> slow{true};
};

// Runs on the tap thread. When the system disables the tap for taking too long, this callback
// notes it and enables the tap again at once.
platform::Event* slowOnce(platform::TapProxy, platform::EventType type, platform::Event* event,
                          void* userInfo) {
  auto* state = static_cast<TapState*>(userInfo);
  if (type == et::tapDisabledByTimeout) {
    state->disabledByTimeout = true;
    state->events->tapEnable(*state->port, true);  // what the agent's tap thread does
    return event;
  }
  if (type == et::keyDown) {
    ++state->keys;
    // Longer than the system lets a tap hold an event.
    if (state->slow.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  return event;
}

// Two key presses are posted. The first key-down stalls for 1.5 s and the tap is disabled, then
// re-enabled from its callback. The second key-down must still be counted, so keys >= 2 shows that
// events flow after enabling again.
TEST_F(RealTimeContractTest, ASlowTapIsDisabledAndToldSoAndCanBeEnabledAgain) {
  auto& p = platform();
  if (!p.events.preflightPostEventAccess()) GTEST_SKIP() << "Accessibility is not granted";
  auto state = std::make_shared<TapState>();
  state->events = &p.events;
  state->port =
      p.events.tapCreate(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultTap,
                         platform::maskOf({et::keyDown}), &slowOnce, state.get());
  ASSERT_NE(state->port, nullptr);
  TapThread thread(p, {state->port});
  EXPECT_TRUE(p.events.tapIsEnabled(*state->port));

  // Posts a key-down and key-up of kF13 at the HID level with no source. The ASSERT inside the
  // lambda leaves only the lambda, not the test.
  auto post = [&] {
    for (bool down : {true, false}) {
      auto key = p.events.createKeyboardEvent(nullptr, kF13, down);
      ASSERT_NE(key, nullptr);
      p.events.post(TapLocation::hid, *key);
    }
  };
  post();
  post();
  EXPECT_TRUE(runMainUntil([&] { return state->disabledByTimeout.load() && state->keys >= 2; }))
      << "keys seen: " << state->keys;
  EXPECT_TRUE(p.events.tapIsEnabled(*state->port)) << "enabled again from its callback";

  thread.stop();
  // stop() invalidated the port, so it now reads invalid.
  EXPECT_FALSE(p.events.portIsValid(*state->port));
}

// Two taps on one tap thread: an active one that rewrites a wheel notch as
// the agent does, and a listen-only one placed after it that sees what the
// active one passed on.
struct WheelTaps {
  // `lines` and `continuous` are what the rewriter saw before its rewrite; the seen* fields are
  // what the listener saw after it. `continuous` starts at -1 so that "never read" differs from 0.
  std::shared_ptr<platform::MachPort> rewriter;
  std::shared_ptr<platform::MachPort> listener;
  std::atomic<std::int64_t> lines{0};
  std::atomic<std::int64_t> continuous{-1};
  std::atomic<bool> rewritten{false};
  std::atomic<std::int64_t> seenLines{0};
  std::atomic<bool> seenFixedPoint{false};
  std::atomic<std::int64_t> seenPoints{0};
};

// Records the notch's original line delta and whether it is continuous. It then sets all three
// axis-1 deltas (lines -3, fixed point -3.0, points -30), so the listener can show that each field
// was carried on.
platform::Event* rewriteNotch(platform::TapProxy, platform::EventType type, platform::Event* event,
                              void* userInfo) {
  auto* taps = static_cast<WheelTaps*>(userInfo);
  // Null events and other types, such as a tap-disabled notice, pass through untouched.
  if (type != et::scrollWheel || !event) return event;
  taps->lines = event->integerField(field::scrollWheelEventDeltaAxis1);
  taps->continuous = event->integerField(field::scrollWheelEventIsContinuous);
  event->setIntegerField(field::scrollWheelEventDeltaAxis1, -3);
  event->setDoubleField(field::scrollWheelEventFixedPtDeltaAxis1, -3.0);
  event->setIntegerField(field::scrollWheelEventPointDeltaAxis1, -30);
  taps->rewritten = true;
  return event;
}

platform::Event* listenNotch(platform::TapProxy, platform::EventType type, platform::Event* event,
                             void* userInfo) {
  auto* taps = static_cast<WheelTaps*>(userInfo);
  if (type != et::scrollWheel || !event) return event;
  taps->seenLines = event->integerField(field::scrollWheelEventDeltaAxis1);
  // Kept as a bool: whether the fixed-point delta arrived as exactly -3.0.
  taps->seenFixedPoint = event->doubleField(field::scrollWheelEventFixedPtDeltaAxis1) == -3.0;
  taps->seenPoints = event->integerField(field::scrollWheelEventPointDeltaAxis1);
  return event;
}

TEST_F(RealTimeContractTest, FieldsWrittenInATapAreWhatTheEventCarriesOn) {
  auto& p = platform();
  auto taps = std::make_shared<WheelTaps>();
  const auto mask = platform::maskOf({et::scrollWheel});
  taps->rewriter = p.events.tapCreate(TapLocation::session, TapPlacement::headInsert,
                                      TapOptions::defaultTap, mask, &rewriteNotch, taps.get());
  if (!taps->rewriter) GTEST_SKIP() << "no active tap: Accessibility is not granted";
  // Appended at the tail and listen-only, so it runs after the rewriter inserted at the head and
  // sees that tap's output.
  taps->listener = p.events.tapCreate(TapLocation::session, TapPlacement::tailAppend,
                                      TapOptions::listenOnly, mask, &listenNotch, taps.get());
  ASSERT_NE(taps->listener, nullptr);
  TapThread thread(p, {taps->rewriter, taps->listener});

  // The result is only checked after the notch is played. stop() runs on both paths, so the tap
  // thread has ended before any skip.
  const auto played = backend().scrollOneNotch();
  if (played.empty()) {
    // seenLines stays 0 until the listener has run, so a non-zero value means the rewritten notch
    // reached it.
    ASSERT_TRUE(runMainUntil([&] { return taps->seenLines != 0; }));
    EXPECT_TRUE(taps->rewritten);
    EXPECT_NE(taps->lines, 0) << "a notch carries a line delta";
    EXPECT_EQ(taps->continuous, 0) << "a wheel notch is not continuous";
    EXPECT_EQ(taps->seenLines, -3);
    EXPECT_TRUE(taps->seenFixedPoint);
    EXPECT_EQ(taps->seenPoints, -30);
  }
  thread.stop();
  if (!played.empty()) GTEST_SKIP() << played;
}

// What a session-level tap read from the events it saw, on the tap's thread.
struct SeenAtSession {
  std::atomic<int> keys{0};
  std::atomic<bool> scrolled{false};
  std::atomic<std::int64_t> axis1{0};
  std::atomic<std::int64_t> axis2{0};
  // Starts at -1, so a scroll that reports 0 differs from no scroll seen.
  std::atomic<std::int64_t> continuous{-1};
};

// Counts only kF13 key-downs, so other keys typed during the test are not counted. For scrolls it
// records the point deltas on both axes and whether the scroll is continuous.
platform::Event* readAtSession(platform::TapProxy, platform::EventType type, platform::Event* event,
                               void* userInfo) {
  auto* seen = static_cast<SeenAtSession*>(userInfo);
  if (!event) return event;
  if (type == et::keyDown && event->integerField(field::keyboardEventKeycode) == kF13) ++seen->keys;
  if (type == et::scrollWheel) {
    seen->axis1 = event->integerField(field::scrollWheelEventPointDeltaAxis1);
    seen->axis2 = event->integerField(field::scrollWheelEventPointDeltaAxis2);
    seen->continuous = event->integerField(field::scrollWheelEventIsContinuous);
    seen->scrolled = true;
  }
  return event;
}

// With Accessibility granted, a tap at the session level is made (a tap at
// the HID level needs root, and would not be) and sees an event posted at
// the HID level, after the system's own processing.
TEST_F(RealTimeContractTest, ASessionTapIsMadeAndSeesAPostedEvent) {
  auto& p = platform();
  if (!p.events.preflightPostEventAccess()) GTEST_SKIP() << "Accessibility is not granted";
  auto seen = std::make_shared<SeenAtSession>();
  auto port =
      p.events.tapCreate(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultTap,
                         platform::maskOf({et::keyDown}), &readAtSession, seen.get());
  ASSERT_NE(port, nullptr) << "Accessibility is granted: a session tap must be made";
  TapThread thread(p, {port});
  for (bool down : {true, false}) {
    auto key = p.events.createKeyboardEvent(nullptr, kF13, down);
    ASSERT_NE(key, nullptr);
    p.events.post(TapLocation::hid, *key);
  }
  // The result is kept before stop(), so the tap thread has ended before the assertion can end the
  // test.
  const bool arrived = runMainUntil([&] { return seen->keys > 0; });
  thread.stop();
  EXPECT_TRUE(arrived) << "the posted key never reached the session tap";
}

// A posted smooth scroll reads back in a tap with each distance on its own
// axis: dy on axis 1, dx on axis 2, continuous. Different sizes and signs,
// so a swap shows.
TEST_F(RealTimeContractTest, APostedScrollReadsBackInATapWithDyOnAxisOneAndDxOnAxisTwo) {
  auto& p = platform();
  auto seen = std::make_shared<SeenAtSession>();
  auto port =
      p.events.tapCreate(TapLocation::session, TapPlacement::tailAppend, TapOptions::listenOnly,
                         platform::maskOf({et::scrollWheel}), &readAtSession, seen.get());
  // A listen-only tap at the tail needs only Input Monitoring or Accessibility. With neither,
  // tapCreate gives nothing and the test skips.
  if (!port) GTEST_SKIP() << "no listening tap: neither Accessibility nor Input Monitoring";
  TapThread thread(p, {port});
  // The 7 must read back on axis 1 and the -4 on axis 2. Because the two differ in size and sign,
  // swapped axes would read -4 and 7.
  auto scroll = p.events.createPixelScrollEvent(nullptr, 7, -4);
  ASSERT_NE(scroll, nullptr);
  p.events.post(TapLocation::hid, *scroll);
  const bool arrived = runMainUntil([&] { return seen->scrolled.load(); });
  thread.stop();
  ASSERT_TRUE(arrived) << "the posted scroll never reached the tap";
  EXPECT_EQ(seen->axis1, 7) << "dy on axis 1";
  EXPECT_EQ(seen->axis2, -4) << "dx on axis 2";
  EXPECT_EQ(seen->continuous, 1) << "a pixel scroll is continuous";
}

}  // namespace
}  // namespace tollwick::contract
