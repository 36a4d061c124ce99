// The two tuning settings "SpeedScale" and "PointerSpeed", neither shown in
// the menu. Main thread (readTuning reads the user defaults).
#pragma once

#include "platform/defaults.h"

namespace tollwick {

struct Tuning {
  double speedScale = 1;    // stretches the accelerated curve along the speed axis
  double pointerSpeed = 1;  // multiplies every curve's gain
};

// A stored value positive and finite: clamped to 0.1 ... 10; otherwise 1.
double tuningValue(double stored);

Tuning readTuning(platform::UserDefaults& defaults);

}  // namespace tollwick
