/*
 * Reads the machine time base once and caches it for every later caller.
 */
#include "input/time_base.h"

namespace tollwick {

platform::Timebase TimeBase::timebase() const {
  std::call_once(once_, [this] {
    timebase_ = clock_.timebase();
    // A zero denominator would divide by zero when converting ticks.
    if (timebase_.denom == 0) timebase_.denom = 1;
  });
  return timebase_;
}

}  // namespace tollwick
