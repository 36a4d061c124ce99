// The session's mouse buttons, keyboard and event timestamps as the
// side-button and latency code rely on them.
#include <gtest/gtest.h>

#include "sim/events/session_event.h"
#include "tests/helpers/tap_session.h"

namespace tollwick::sim {
namespace {

namespace et = platform::event_type;
namespace fld = platform::field;
// Queried source state for every flags check below: in these tests flagsState(kHid) reports
// physical modifiers held on the devices together with modifiers still down from posted key
// events.
constexpr auto kHid = platform::EventSourceState::hidSystem;

// For each button the order is: release first, press twice, then release. Releasing a button that
// is not held returns false and posts nothing, and a second press while held is refused, so only
// one down and one up reach the app. Button 7 maps to the same other-mouse types as button 2.
TEST(WindowServerInputTest, ButtonsGoDownAndUpOnceAndReportWhetherHeld) {
  testing::TapSession s;
  struct Case {
    int button;
    platform::EventType down, up;
  } cases[] = {{0, et::leftMouseDown, et::leftMouseUp},
               {1, et::rightMouseDown, et::rightMouseUp},
               {2, et::otherMouseDown, et::otherMouseUp},
               {7, et::otherMouseDown, et::otherMouseUp}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    s.server.received().clear();
    EXPECT_FALSE(s.server.devices().buttonUp(c.button));
    EXPECT_TRUE(s.server.devices().buttonDown(c.button));
    EXPECT_TRUE(s.server.devices().buttonHeld(c.button));
    EXPECT_FALSE(s.server.devices().buttonDown(c.button));
    EXPECT_TRUE(s.server.devices().buttonUp(c.button));
    EXPECT_FALSE(s.server.devices().buttonHeld(c.button));
    // Received holds exactly the two events because the refused calls above posted nothing.
    auto got = s.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, c.down);
    EXPECT_EQ(got[1].type, c.up);
    EXPECT_EQ(got[0].buttonNumber, c.button);
  }
  // Negative numbers and 32 are refused, and a number never pressed, such as 99, is not held.
  EXPECT_FALSE(s.server.devices().buttonDown(-1));
  EXPECT_FALSE(s.server.devices().buttonDown(32));
  EXPECT_FALSE(s.server.devices().buttonHeld(99));
}

// A move with no button held is a plain mouseMoved with buttonNumber 0. With a button held it
// becomes that button's drag type and carries the held number; button 3 falls under
// otherMouseDragged.
TEST(WindowServerInputTest, MotionWithAButtonHeldIsADragOfThatButton) {
  testing::TapSession s;
  struct Case {
    int held;  // -1: none
    platform::EventType type;
  } cases[] = {{-1, et::mouseMoved},
               {0, et::leftMouseDragged},
               {1, et::rightMouseDragged},
               {3, et::otherMouseDragged}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    if (c.held >= 0) {
      // The press comes before the log is cleared, so only the motion event is counted.
      ASSERT_TRUE(s.server.devices().buttonDown(c.held));
    }
    s.server.received().clear();
    s.server.devices().moveMouse(2.5, -1);
    auto got = s.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, c.type);
    EXPECT_EQ(got[0].buttonNumber, c.held < 0 ? 0 : c.held);
    if (c.held >= 0) {
      // Releasing here lets the next case start with nothing held; otherwise it would see a drag
      // of the previous button.
      ASSERT_TRUE(s.server.devices().buttonUp(c.held));
    }
  }
}

// A posted Command key down (55) sets Command in the HID state, and the posted 33 down and up
// leave it set. Only the posted 55 up clears it.
TEST(WindowServerInputTest, APostedModifierDownStaysDownUntilItsUp) {
  testing::TapSession s;
  auto source = s.server.createSource(kHid);
  auto post = [&](std::uint16_t key, bool down, platform::EventFlags flags) {
    auto e = s.server.createKeyboardEvent(source.get(), key, down);
    e->setFlags(flags);
    s.server.post(platform::TapLocation::hid, *e);
  };
  post(55, true, platform::flag::command);
  post(33, true, platform::flag::command);
  post(33, false, platform::flag::command);
  // The posted 33 down and up carried Command too, but the state stays Command because 55 has not
  // gone up.
  EXPECT_EQ(s.server.flagsState(kHid), platform::flag::command);  // stuck
  // What the user types now carries the stuck Command.
  s.server.devices().typeKey(0, 0);
  // typeKey was given no flags, yet its event carries the stuck Command.
  EXPECT_EQ(s.received().back().flags, platform::flag::command);
  post(55, false, 0);
  EXPECT_EQ(s.server.flagsState(kHid), 0u);
  auto got = s.received();
  // Six events: three posts, typeKey's down and up, then the 55 up with no flags.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].type, et::keyDown);
  EXPECT_EQ(got[0].keyCode, 55);
  EXPECT_EQ(got[5].type, et::keyUp);
  EXPECT_EQ(got[5].flags, 0u);
  // Without Accessibility nothing is posted, so nothing sticks.
  s.permissions.set(Permission::accessibility, false);
  // With Accessibility off, this post is dropped before it can change the state.
  post(59, true, platform::flag::control);
  EXPECT_EQ(s.server.flagsState(kHid), 0u);
}

// holdModifierKey returns true only when it newly presses a modifier key. Its flagsChanged event
// carries the key code and the resulting flags.
TEST(WindowServerInputTest, PhysicalModifiersAndPostedOnesAddUp) {
  testing::TapSession s;
  EXPECT_TRUE(s.server.devices().holdModifierKey(59));
  EXPECT_FALSE(s.server.devices().holdModifierKey(59));
  EXPECT_FALSE(s.server.devices().holdModifierKey(0));  // not a modifier
  EXPECT_EQ(s.server.flagsState(kHid), platform::flag::control);
  auto flagsChanged = s.received().back();
  EXPECT_EQ(flagsChanged.type, et::flagsChanged);
  EXPECT_EQ(flagsChanged.keyCode, 59);
  EXPECT_EQ(flagsChanged.flags, platform::flag::control);
  // A null source is accepted. The posted Command adds to the physical Control rather than
  // replacing it.
  auto e = s.server.createKeyboardEvent(nullptr, 55, true);
  s.server.post(platform::TapLocation::hid, *e);
  EXPECT_EQ(s.server.flagsState(kHid), platform::flag::control | platform::flag::command);
  // A second release of the same key returns false. Releasing Control leaves only the posted
  // Command.
  EXPECT_TRUE(s.server.devices().releaseModifierKey(59));
  EXPECT_FALSE(s.server.devices().releaseModifierKey(59));
  EXPECT_EQ(s.server.flagsState(kHid), platform::flag::command);
  s.server.devices().typeKey(33, platform::flag::shift);
  // Flags passed to typeKey are combined with the Command still held.
  EXPECT_EQ(s.received().back().flags, platform::flag::command | platform::flag::shift);
}

// Event timestamps are uptime nanoseconds scaled by the clock's timebase. With the default
// timebase they equal uptime. With {125, 3} the test expects now / 125 * 3, dividing first; for
// example, now = 1000 gives 8 * 3 = 24.
TEST(WindowServerInputTest, TimestampsAreTicksOfTheTimeBase) {
  testing::TapSession s;
  std::uint64_t now = s.clock.uptimeNanos();
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(s.received().back().timestamp, now);
  s.clock.setTimebase({125, 3});
  s.server.devices().scrollWheel(1, 0);
  EXPECT_EQ(s.received().back().timestamp, now / 125 * 3);
  // A zero timebase is replaced with numerator 1, and timestamps come back equal to the uptime.
  s.clock.setTimebase({0, 0});  // never a division by zero
  EXPECT_EQ(s.clock.timebase().numer, 1u);
  EXPECT_EQ(s.clock.eventTimestamp(), now);
}

}  // namespace
}  // namespace tollwick::sim
