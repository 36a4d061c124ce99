// The wheel's rule: a notch becomes N lines, N.0 fixed-point lines and 10·N
// points a direction (N: the lines a notch, vertically; the characters a
// tilt, horizontally), in the Windows direction. Gesture and continuous
// scrolling, applications left alone and the wheel switched off pass as they
// came. A pure function of the event and the switches; any thread.
#pragma once

#include "input/rule_verdict.h"
#include "input/switches_in_force.h"
#include "platform/events.h"

namespace tollwick {

class WheelRule {
 public:
  static RuleVerdict decide(platform::EventType type, platform::Event& event,
                            const SwitchesInForce& in);
  // The rewrite alone, whatever the switches: false for a gesture, left alone.
  static bool rewrite(platform::Event& event, bool naturalScrolling, int lines = 3,
                      int characters = 3);
  // Trackpads and other continuous devices, and gesture scrolling.
  static bool isGesture(const platform::Event& event);
  // +1, -1, or 0 when the axis carries no delta. A NaN fixed-point delta
  // counts as non-zero and negative.
  static int direction(double fixedPt, std::int64_t lines);
};

}  // namespace tollwick
