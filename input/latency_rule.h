// The latency probe's rule: each wheel event's delivery latency and the
// handling since `start`, counted into the statistics, which a full batch
// hands back for the log. It never changes what the event does. A pure
// function of the statistics, the event and `now`; the statistics are the tap
// thread's.
#pragma once

#include <cstdint>

#include "input/latency_stats.h"
#include "platform/events.h"
#include "platform/runtime.h"

namespace tollwick {

class LatencyRule {
 public:
  static constexpr std::int64_t kBatch = 100;

  // True when this event filled a batch: the caller logs it and resets.
  static bool record(LatencyStats& stats, const platform::Event& event, std::uint64_t start,
                     std::uint64_t now, platform::Timebase timebase);
};

}  // namespace tollwick
