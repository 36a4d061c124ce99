// One immutable snapshot of what the tap's rules read: the switches and what
// the main thread looked up for them. Made on the main thread, read in place
// by the tap thread, never changed once published.
#pragma once

#include "input/frontmost_entry.h"
#include "input/switches.h"

namespace tollwick {

struct SwitchesInForce {
  Switches switches;
  // The frontmost application's entry in the constant tables; all false
  // when there is none. Settings per application looked up by bundle
  // identifier belong here too, resolved on the main thread when the
  // frontmost application changes, so that the tap thread reads a value.
  // Settings per mouse belong in a small fixed table here, by device, read by
  // the rules with the event's device: the tap thread still searches nothing
  // that grows.
  FrontmostEntry app;
};

}  // namespace tollwick
