// Middle-button autoscroll, decided one event at a time: a pure function of
// the event, the copied switches and now. The state is the tap thread's.
//
// A press of button 2 in an application that autoscrolls is held back. Up
// again within a few points, it is delivered with its release as one ordinary
// click. Moved farther with the button down, autoscroll runs and neither the
// press nor the release is delivered. It ends on the release, another
// button's press (swallowed with its release), Escape (swallowed with its
// repeats and its key-up), another frontmost application, the switches turning
// it off, or an end asked for from outside (sleep, quit, the mouse unplugged,
// the user switched out, the screen locked). Every button or key whose press
// was kept from the application has its release kept too, so no application
// is left with a button down or a key-up it never saw go down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "input/switches.h"
#include "platform/events.h"
#include "platform/geometry.h"

namespace tollwick {

inline constexpr std::int64_t kMiddleButton = 2;

struct AutoscrollState {
  enum class Phase : std::uint8_t { idle, held, scrolling };
  Phase phase = Phase::idle;
  // Where the press went down, and where the pointer is now.
  platform::Point origin;
  platform::Point pointer;
  // When the press came (held) or scrolling began (scrolling).
  std::uint64_t since = 0;
  // The frontmost application and the end count at the press.
  std::shared_ptr<const std::string> app;
  std::uint32_t endCount = 0;
  // One bit per button (0 to 31) whose release is to be dropped.
  std::uint32_t dropRelease = 0;
  // The Escape that ended a hold or run is still down: its repeats and its
  // key-up are dropped.
  bool dropEscapeUp = false;
};

// One event as the rule sees it; type 0 is a tick of the scrolling timer.
struct AutoscrollInput {
  platform::EventType type = 0;
  std::int64_t button = 0;
  platform::Point location;
  std::uint16_t keyCode = 0;
  // A key event the keyboard repeats while the key is held.
  bool autorepeat = false;
};

enum class AutoscrollAction : std::uint8_t {
  none,
  // Deliver the held press and its release at the origin, as a click.
  click,
  // Start scrolling: the timer begins.
  begin,
  // Stop scrolling: the last scroll event ends the phase, the timer stops.
  end,
};

struct AutoscrollStep {
  AutoscrollState next;
  bool pass = true;
  AutoscrollAction action = AutoscrollAction::none;
};

// Whether a hold or run begun in `state` may go on under these switches.
bool autoscrollMayGoOn(const AutoscrollState& state, const Switches& switches);

// Whether decideAutoscroll leaves `state` as it is and passes an event of
// this type and button whatever the switches and the time: nothing held or
// running, no release of the button to drop, and not a middle-button press.
// The tap skips the rule, and its clock read, for every such event.
bool autoscrollLeavesAlone(const AutoscrollState& state, platform::EventType type,
                           std::int64_t button);

// appAutoscrolls: the frontmost application is in the autoscroll table.
AutoscrollStep decideAutoscroll(const AutoscrollState& state, const AutoscrollInput& input,
                                const Switches& switches, bool appAutoscrolls, std::uint64_t now);

}  // namespace tollwick
