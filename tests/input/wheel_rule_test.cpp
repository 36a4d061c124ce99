// The wheel and zoom rules as tables: event and switches in, verdict and
// event out, with no tap and no thread.
#include "input/wheel_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "input/zoom_rule.h"
#include "sim/events/session_event.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;
namespace fld = platform::field;
namespace flag = platform::flag;
using Kind = RuleVerdict::Kind;

// Builds one wheel event: lines go into both the integer and the fixed-point delta of axis 1, the
// tilt likewise into axis 2, plus the given modifier flags; point deltas are left unset and read
// 0.
sim::SessionEvent notch(std::int64_t lines, std::int64_t tilt = 0, platform::EventFlags flags = 0) {
  sim::SessionEvent e(et::scrollWheel, 0);
  e.setIntegerField(fld::scrollWheelEventDeltaAxis1, lines);
  e.setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis1, double(lines));
  e.setIntegerField(fld::scrollWheelEventDeltaAxis2, tilt);
  e.setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis2, double(tilt));
  e.setFlags(flags);
  return e;
}

// Switches naming a frontmost application twice over, as the shared identifier string and as the
// FrontmostEntry made from it.
SwitchesInForce inApp(const char* app) {
  SwitchesInForce in;
  in.switches.frontmostApp = std::make_shared<const std::string>(app);
  in.app = FrontmostEntry::of(app);
  return in;
}

TEST(WheelRuleTest, EventsAndSwitchesToVerdicts) {
  struct Case {
    const char* name;
    sim::SessionEvent event;
    bool natural, scroll, leftAlone, continuous;
    int lines, characters;
    Kind kind;
    std::int64_t axis1, axis2;  // lines a direction after the rule
  };
  // Natural on flips the sign: a notch of 1 with 3 lines becomes -3. Off, -1 keeps its sign and
  // becomes -3. A notch of 1 with a tilt of -1, at 5 lines and 2 characters, becomes 5 and -2,
  // each axis by its own count. Every pass leaves the raw 1.
  const Case cases[] = {
      {"natural: a notch down is three lines up", notch(1), true, true, false, false, 3, 3,
       Kind::change, -3, 0},
      {"not natural: kept in its direction", notch(-1), false, true, false, false, 3, 3,
       Kind::change, -3, 0},
      {"the counts of a notch and a tilt", notch(1, -1), false, true, false, false, 5, 2,
       Kind::change, 5, -2},
      {"switched off", notch(1), true, false, false, false, 3, 3, Kind::pass, 1, 0},
      {"left alone", notch(1), true, true, true, false, 3, 3, Kind::pass, 1, 0},
      {"a continuous device", notch(1), true, true, false, true, 3, 3, Kind::pass, 1, 0},
  };
  for (const Case& c : cases) {
    SwitchesInForce in;
    in.switches.naturalScrolling = c.natural;
    in.switches.scroll = c.scroll;
    in.switches.leftAlone = c.leftAlone;
    in.switches.scrollLines = c.lines;
    in.switches.scrollCharacters = c.characters;
    // decide changes the event in place, so each case works on a copy of the table's event.
    sim::SessionEvent event = c.event;
    // Marked continuous, the event passes even with scrolling on.
    if (c.continuous) event.setIntegerField(fld::scrollWheelEventIsContinuous, 1);
    EXPECT_EQ(WheelRule::decide(et::scrollWheel, event, in).kind, c.kind) << c.name;
    EXPECT_EQ(event.integerField(fld::scrollWheelEventDeltaAxis1), c.axis1) << c.name;
    EXPECT_EQ(event.integerField(fld::scrollWheelEventDeltaAxis2), c.axis2) << c.name;
    // A changed event gets 10 points a line on axis 1, so -3 lines give -30; a passed one keeps
    // the 0 that notch left.
    EXPECT_EQ(event.integerField(fld::scrollWheelEventPointDeltaAxis1),
              c.kind == Kind::change ? 10 * c.axis1 : 0)
        << c.name;
  }
  // Any event type but scrollWheel passes, even with default switches.
  sim::SessionEvent click(et::otherMouseDown, 0);
  EXPECT_EQ(WheelRule::decide(et::otherMouseDown, click, SwitchesInForce{}).kind, Kind::pass);
}

TEST(ZoomRuleTest, ControlWithANotchTypesTheZoomKeyWhereTheApplicationZooms) {
  struct Case {
    const char* name;
    const char* app;
    sim::SessionEvent event;
    bool natural, controlZoom, leftAlone, noKeys;
    platform::EventFlags systemZoom;
    RuleVerdict verdict;
  };
  // Zoom in on 24, zoom out on 27; every posted verdict is one of them with Command alone.
  const ZoomKeys keys{24, 27};
  // With natural on, a notch of -1 zooms in and 1 zooms out; natural off turns that round, so 1
  // zooms in. Control as the system's zoom modifiers makes the rule pass, while Control-Option
  // does not with Control alone held. Control with Shift, a tilt alone and a notch without Control
  // all pass.
  const Case cases[] = {
      {"away from the user zooms in", "com.apple.Safari", notch(-1, 0, flag::control), true, true,
       false, false, 0, RuleVerdict::post({24, flag::command})},
      {"toward the user zooms out", "com.apple.Safari", notch(1, 0, flag::control), true, true,
       false, false, 0, RuleVerdict::post({27, flag::command})},
      {"not natural: the other way", "com.apple.Safari", notch(1, 0, flag::control), false, true,
       false, false, 0, RuleVerdict::post({24, flag::command})},
      {"no Control", "com.apple.Safari", notch(1), true, true, false, false, 0,
       RuleVerdict::pass()},
      {"Control with Shift", "com.apple.Safari", notch(1, 0, flag::control | flag::shift), true,
       true, false, false, 0, RuleVerdict::pass()},
      {"an application without Command zoom", "com.apple.Terminal.not-listed",
       notch(1, 0, flag::control), true, true, false, false, 0, RuleVerdict::pass()},
      {"ControlZoom off", "com.apple.Safari", notch(1, 0, flag::control), true, false, false, false,
       0, RuleVerdict::pass()},
      {"left alone", "com.apple.Safari", notch(1, 0, flag::control), true, true, true, false, 0,
       RuleVerdict::pass()},
      {"no zoom keys in the layout", "com.apple.Safari", notch(1, 0, flag::control), true, true,
       false, true, 0, RuleVerdict::pass()},
      {"the system zooms with Control", "com.apple.Safari", notch(1, 0, flag::control), true, true,
       false, false, flag::control, RuleVerdict::pass()},
      {"the system zooms with Control-Option", "com.apple.Safari", notch(1, 0, flag::control), true,
       true, false, false, flag::control | flag::alternate, RuleVerdict::post({27, flag::command})},
      {"a tilt alone", "com.apple.Safari", notch(0, 1, flag::control), true, true, false, false, 0,
       RuleVerdict::pass()},
  };
  for (const Case& c : cases) {
    SwitchesInForce in = inApp(c.app);
    in.switches.naturalScrolling = c.natural;
    in.switches.controlZoom = c.controlZoom;
    in.switches.leftAlone = c.leftAlone;
    in.switches.zoomKeys = keys;
    // reset leaves the layout with no zoom keys, and the rule must then pass.
    if (c.noKeys) in.switches.zoomKeys.reset();
    in.switches.systemZoomModifiers = c.systemZoom;
    // The verdict is compared whole, key code and flags included.
    EXPECT_EQ(ZoomRule::decide(et::scrollWheel, c.event, in), c.verdict) << c.name;
  }
}

}  // namespace
}  // namespace tollwick
