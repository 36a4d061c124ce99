#include "menubar/row_notes.h"

namespace tollwick {

RowNotes rowNotes(const SwitchSettings& switches, AccessInForce access) {
  RowNotes notes;
  // A switch that is off promises nothing, so it needs nothing yet.
  if (switches.enabled && !access.inputMonitoring) notes.motion = kNeedsInputMonitoring;
  if (switches.scroll && !access.tapRunning) notes.scroll = kNeedsAccessibility;
  if (switches.buttons && !access.tapRunning) notes.buttons = kNeedsAccessibility;
  return notes;
}

}  // namespace tollwick
