// What the status menu asks of the application that owns it: the apply step
// and the missing permission. Implemented by the application delegate.
// Main thread only.
#pragma once

#include "menubar/row_notes.h"
#include "support/missing_permission.h"

namespace tollwick {

class MenuBarApp {
 public:
  virtual ~MenuBarApp() = default;

  // The apply step; force acts on every switch, not only what is pending.
  virtual void applySwitches(bool force) = 0;
  // A menu row wrote a switch.
  virtual void switchesChanged() = 0;
  virtual MissingPermission missingPermission() = 0;
  // What the last apply step found in force.
  virtual AccessInForce accessInForce() = 0;
  virtual void requestAccess(MissingPermission permission) = 0;
};

}  // namespace tollwick
