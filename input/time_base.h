// The clock the latency statistics read: uptime in nanoseconds, and the
// machine's time base, read once on first use and kept (a denominator of 0
// becomes 1). Any thread; shared by every tap that measures.
#pragma once

#include <mutex>

#include "platform/runtime.h"

namespace tollwick {

class TimeBase {
 public:
  explicit TimeBase(platform::Clock& clock) : clock_(clock) {}
  std::uint64_t now() const { return clock_.uptimeNanos(); }
  platform::Timebase timebase() const;

 private:
  platform::Clock& clock_;
  mutable std::once_flag once_;
  mutable platform::Timebase timebase_;
};

}  // namespace tollwick
