/*
 * Turns a side-button press into a keystroke to post and drops the matching release. decide copies
 * the incoming state, changes the copy and returns it with the verdict, so the caller must store
 * next for the following event. Each button has its own bit in swallowed, and that bit links a
 * posted press to its release.
 */
#include "input/side_button_rule.h"

namespace tollwick {

namespace et = platform::event_type;

SideButtonStep SideButtonRule::decide(const SideButtonState& state, platform::EventType type,
                                      const platform::Event& event, const SwitchesInForce& in) {
  SideButtonStep step{state, RuleVerdict::pass()};
  const Switches& s = in.switches;
  // Only button presses and releases are judged, and only while the buttons switch is on;
  // everything else passes with the state unchanged.
  if ((type != et::otherMouseDown && type != et::otherMouseUp) || !s.buttons) return step;
  const std::int64_t button = event.integerField(platform::field::mouseEventButtonNumber);
  if (button != kBack && button != kForward) return step;
  // Button 3 gives bit 8 and button 4 gives bit 16.
  const std::uint32_t bit = std::uint32_t{1} << button;
  const bool wasSwallowed = (step.next.swallowed & bit) != 0;
  // A press forgets a release that never came.
  step.next.swallowed &= ~bit;
  if (type == et::otherMouseUp) {
    // Only a release whose press was posted is dropped; any other release passes, and either way
    // the bit is now clear.
    if (wasSwallowed) step.verdict = RuleVerdict::drop();
    return step;
  }
  if (!s.frontmostApp || s.leftAlone || in.app.ownButtons) return step;
  const Shortcut* entry = in.app.shortcut;
  // A bracket-typing entry needs the layout's bracket keys; with none found the press passes and
  // no bit is set.
  if (!entry || (entry->typesBrackets && !s.brackets)) return step;
  const std::uint16_t back = entry->typesBrackets ? s.brackets->back : entry->back;
  const std::uint16_t forward = entry->typesBrackets ? s.brackets->forward : entry->forward;
  // For example, a back press in Safari sets bit 8 and posts the layout's "[" key with Command;
  // the release then clears bit 8 and is dropped.
  step.next.swallowed |= bit;
  step.verdict = RuleVerdict::post({button == kBack ? back : forward, entry->flags});
  return step;
}

}  // namespace tollwick
