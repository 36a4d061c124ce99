/*
 * Adds one wheel event's delivery latency and handling time to the sums and maxima, skipping
 * events whose timestamp gives no plausible latency.
 */
#include "input/latency_rule.h"

#include <algorithm>

namespace tollwick {

bool LatencyRule::record(LatencyStats& stats, const platform::Event& event, std::uint64_t start,
                         std::uint64_t now, platform::Timebase timebase) {
  const auto latency = deliveryLatency(event, start, timebase);
  // A skipped event counts toward no batch.
  if (!latency) return false;
  const std::uint64_t handling = now - start;
  ++stats.count;
  stats.delivery += *latency;
  stats.handling += handling;
  stats.deliveryMax = std::max(stats.deliveryMax, *latency);
  stats.handlingMax = std::max(stats.handlingMax, handling);
  return stats.count == kBatch;
}

}  // namespace tollwick
