/*
 * Rewrites mouse-wheel notches into fixed scroll distances with a chosen direction. decide filters
 * by event type and switches and then calls rewrite, which skips gesture or continuous events and
 * rewrites each axis with rewriteAxis. Both decide and rewrite change the event in place.
 */
#include "input/wheel_rule.h"

namespace tollwick {

namespace fld = platform::field;

namespace {

void rewriteAxis(platform::Event& event, int sign, int count, std::uint32_t fixedField,
                 std::uint32_t lineField, std::uint32_t pointField) {
  // The axis's direction comes from its fixed-point delta when that is non-zero, otherwise from
  // its line delta.
  const int direction =
      WheelRule::direction(event.doubleField(fixedField), event.integerField(lineField));
  // An axis with no delta, such as the horizontal axis of a plain vertical notch, is left
  // untouched.
  if (direction == 0) return;
  // For example, with natural scrolling (sign -1), direction -1 and 3 lines, n is 3: 3 lines, 3.0
  // fixed-point lines and 30 points.
  const int n = sign * direction * count;
  event.setIntegerField(lineField, n);
  event.setDoubleField(fixedField, double(n));
  event.setIntegerField(pointField, 10 * n);
}

}  // namespace

int WheelRule::direction(double fixedPt, std::int64_t lines) {
  // A NaN fixedPt passes this test, fails the comparison and returns -1.
  if (fixedPt != 0.0) return fixedPt > 0 ? 1 : -1;
  // The bool subtraction gives 1, -1, or 0 for zero lines.
  return (lines > 0) - (lines < 0);
}

bool WheelRule::isGesture(const platform::Event& event) {
  // Any of the three fields being non-zero counts as a gesture.
  return event.integerField(fld::scrollWheelEventIsContinuous) != 0 ||
         event.integerField(fld::scrollWheelEventScrollPhase) != 0 ||
         event.integerField(fld::scrollWheelEventMomentumPhase) != 0;
}

RuleVerdict WheelRule::decide(platform::EventType type, platform::Event& event,
                              const SwitchesInForce& in) {
  const Switches& s = in.switches;
  if (type != platform::event_type::scrollWheel || !s.scroll || s.leftAlone)
    return RuleVerdict::pass();
  return rewrite(event, s.naturalScrolling, s.scrollLines, s.scrollCharacters)
             ? RuleVerdict::change()
             : RuleVerdict::pass();
}

bool WheelRule::rewrite(platform::Event& event, bool naturalScrolling, int lines, int characters) {
  if (isGesture(event)) return false;
  const int sign = naturalScrolling ? -1 : 1;
  rewriteAxis(event, sign, lines, fld::scrollWheelEventFixedPtDeltaAxis1,
              fld::scrollWheelEventDeltaAxis1, fld::scrollWheelEventPointDeltaAxis1);
  rewriteAxis(event, sign, characters, fld::scrollWheelEventFixedPtDeltaAxis2,
              fld::scrollWheelEventDeltaAxis2, fld::scrollWheelEventPointDeltaAxis2);
  // True for every event that is not a gesture, even when neither axis had a delta and nothing was
  // written.
  return true;
}

}  // namespace tollwick
