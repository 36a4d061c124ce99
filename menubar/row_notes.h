// What the switch rows and the status icon say about permissions: a row
// whose switch is on but needs a permission that is missing gets a second
// line, and the icon a warning mark while any row has one. A pure rule of the
// switches and of what is in force. Main thread (no state).
#pragma once

#include <string>

#include "support/settings.h"

namespace tollwick {

// Judged as the permission item is: Accessibility by whether the tap runs,
// Input Monitoring by the last apply step's check.
struct AccessInForce {
  bool tapRunning = true;
  bool inputMonitoring = true;
};

struct RowNotes {
  std::string motion;
  std::string scroll;
  std::string buttons;
  bool warning() const { return !motion.empty() || !scroll.empty() || !buttons.empty(); }
  bool operator==(const RowNotes&) const = default;
};

inline constexpr const char* kNeedsAccessibility = "Needs Accessibility";
inline constexpr const char* kNeedsInputMonitoring = "Needs Input Monitoring";

RowNotes rowNotes(const SwitchSettings& switches, AccessInForce access);

}  // namespace tollwick
