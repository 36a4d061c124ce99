// Buttons 3 and 4 in an application of the table become its back and forward
// shortcut, and their releases are dropped with them. An application that
// handles the buttons itself, one left alone, one outside the table, or the
// switch off gets them as they came. A pure function of the state, the event
// and the switches; the state is the tap thread's.
#pragma once

#include <cstdint>

#include "input/rule_verdict.h"
#include "input/switches_in_force.h"
#include "platform/events.h"

namespace tollwick {

struct SideButtonState {
  // One bit per button whose press became a shortcut: its release is dropped.
  std::uint32_t swallowed = 0;
  bool operator==(const SideButtonState&) const = default;
};

struct SideButtonStep {
  SideButtonState next;
  RuleVerdict verdict;
};

class SideButtonRule {
 public:
  static constexpr std::int64_t kBack = 3;
  static constexpr std::int64_t kForward = 4;

  static SideButtonStep decide(const SideButtonState& state, platform::EventType type,
                               const platform::Event& event, const SwitchesInForce& in);
};

}  // namespace tollwick
