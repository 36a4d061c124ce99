// Control with a notch, in an application that zooms with Command keys,
// types its zoom key instead: wheel away zooms in. Not with other modifiers,
// gestures, the switch off, an application left alone, or when the system
// zooms the screen with the same modifiers. A pure function of the event and
// the switches; any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "input/rule_verdict.h"
#include "input/switches_in_force.h"
#include "platform/events.h"

namespace tollwick {

class ZoomRule {
 public:
  static RuleVerdict decide(platform::EventType type, const platform::Event& event,
                            const SwitchesInForce& in);
  // The zoom key for a notch, or none; appZooms: the frontmost application
  // zooms with Command keys.
  static std::optional<std::uint16_t> key(const platform::Event& event, const Switches& switches,
                                          bool appZooms);
};

}  // namespace tollwick
