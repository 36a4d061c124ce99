#include "input/autoscroll_rule.h"

#include <cmath>

#include "input/autoscroll_feel.h"

namespace tollwick {

namespace et = platform::event_type;
using Phase = AutoscrollState::Phase;

namespace {

constexpr std::uint16_t kEscape = platform::key_code::escape;

std::uint32_t bitOf(std::int64_t button) {
  return button >= 0 && button < 32 ? std::uint32_t{1} << button : 0;
}

bool isPress(platform::EventType type) {
  return type == et::leftMouseDown || type == et::rightMouseDown || type == et::otherMouseDown;
}

bool isRelease(platform::EventType type) {
  return type == et::leftMouseUp || type == et::rightMouseUp || type == et::otherMouseUp;
}

// The button the event names: left and right events carry no number field.
std::int64_t buttonOf(const AutoscrollInput& input) {
  if (input.type == et::leftMouseDown || input.type == et::leftMouseUp) return 0;
  if (input.type == et::rightMouseDown || input.type == et::rightMouseUp) return 1;
  return input.button;
}

// Ends a hold or a run: the middle button's release, still to come, is dropped.
void finish(AutoscrollStep& step) {
  if (step.next.phase == Phase::scrolling) step.action = AutoscrollAction::end;
  step.next.phase = Phase::idle;
  step.next.app.reset();
  step.next.dropRelease |= bitOf(kMiddleButton);
}

bool isEscape(const AutoscrollInput& input, platform::EventType type) {
  return input.type == type && input.keyCode == kEscape;
}

// The Escape that ended a run: its repeats and key-up never reach the
// application, which never saw it go down. True when the event is one of them.
bool dropsEscape(AutoscrollStep& step, const AutoscrollInput& input) {
  auto& next = step.next;
  if (!next.dropEscapeUp) return false;
  if (isEscape(input, et::keyUp)) {
    next.dropEscapeUp = false;
    step.pass = false;
    return true;
  }
  if (!isEscape(input, et::keyDown)) return false;
  // A fresh press: the key-up of the last one never came.
  if (!input.autorepeat) {
    next.dropEscapeUp = false;
    return false;
  }
  step.pass = false;
  return true;
}

void decideIdle(AutoscrollStep& step, const AutoscrollInput& input, const Switches& switches,
                bool appAutoscrolls, std::uint64_t now) {
  auto& next = step.next;
  const std::int64_t button = buttonOf(input);
  const std::uint32_t bit = bitOf(button);
  if (isRelease(input.type) && (next.dropRelease & bit)) {
    next.dropRelease &= ~bit;
    step.pass = false;
    return;
  }
  if (!isPress(input.type)) return;
  // A release that never came.
  next.dropRelease &= ~bit;
  if (input.type != et::otherMouseDown || button != kMiddleButton) return;
  if (!switches.scroll || !switches.autoscroll || switches.leftAlone || !appAutoscrolls ||
      !switches.frontmostApp)
    return;
  next.phase = Phase::held;
  next.origin = next.pointer = input.location;
  next.since = now;
  next.app = switches.frontmostApp;
  next.endCount = switches.autoscrollEnds;
  step.pass = false;
}

}  // namespace

bool autoscrollLeavesAlone(const AutoscrollState& state, platform::EventType type,
                           std::int64_t button) {
  if (state.phase != Phase::idle) return false;
  // The Escape that ended a run is still to be swallowed.
  if (state.dropEscapeUp && (type == et::keyDown || type == et::keyUp)) return false;
  const std::int64_t which = buttonOf({type, button, {}, 0});
  if ((isPress(type) || isRelease(type)) && (state.dropRelease & bitOf(which))) return false;
  return !(type == et::otherMouseDown && which == kMiddleButton);
}

bool autoscrollMayGoOn(const AutoscrollState& state, const Switches& switches) {
  return switches.scroll && switches.autoscroll && switches.frontmostApp == state.app &&
         switches.autoscrollEnds == state.endCount;
}

AutoscrollStep decideAutoscroll(const AutoscrollState& state, const AutoscrollInput& input,
                                const Switches& switches, bool appAutoscrolls, std::uint64_t now) {
  AutoscrollStep step{state};
  auto& next = step.next;
  if (next.phase != Phase::idle && !autoscrollMayGoOn(next, switches)) finish(step);
  if (dropsEscape(step, input)) return step;
  if (next.phase == Phase::idle) {
    decideIdle(step, input, switches, appAutoscrolls, now);
    return step;
  }
  const std::int64_t button = buttonOf(input);
  if (input.type == et::otherMouseDown && button == kMiddleButton) {
    // A second press without a release between: start afresh.
    finish(step);
    decideIdle(step, input, switches, appAutoscrolls, now);
    return step;
  }
  if (input.type == et::otherMouseUp && button == kMiddleButton) {
    if (next.phase == Phase::held)
      step.action = AutoscrollAction::click;
    else
      step.action = AutoscrollAction::end;
    next.phase = Phase::idle;
    next.app.reset();
    step.pass = false;
    return step;
  }
  if (input.type == et::otherMouseDragged && button == kMiddleButton) {
    next.pointer = input.location;
    const double moved = std::hypot(next.pointer.x - next.origin.x, next.pointer.y - next.origin.y);
    if (next.phase == Phase::held && moved > kAutoscrollFeel.clickSlop) {
      next.phase = Phase::scrolling;
      next.since = now;
      step.action = AutoscrollAction::begin;
    }
    // The application never saw the press: its drags are not its either.
    step.pass = false;
    return step;
  }
  if (isPress(input.type)) {
    // Windows swallows the press that ends autoscroll, and so its release.
    finish(step);
    next.dropRelease |= bitOf(button);
    step.pass = false;
    return step;
  }
  if (isEscape(input, et::keyDown)) {
    finish(step);
    next.dropEscapeUp = true;
    step.pass = false;
  }
  return step;
}

}  // namespace tollwick
