// How late events arrive and how long Tollwick's handling takes, counted in
// batches. Plain record, touched by one tap thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/events.h"
#include "platform/runtime.h"

namespace tollwick {

struct LatencyStats {
  std::int64_t count = 0;
  std::uint64_t delivery = 0;
  std::uint64_t deliveryMax = 0;
  std::uint64_t handling = 0;
  std::uint64_t handlingMax = 0;

  // "no events", or count, delivery average and maximum in milliseconds, and
  // the handling part when handling was measured.
  std::string summary() const;
  void reset() { *this = LatencyStats{}; }
};

// Nanoseconds from the event's timestamp to `now`, taking the timestamp
// first as nanoseconds, then as ticks of `timebase`; none when neither reading
// lies within 2 s before now.
std::optional<std::uint64_t> deliveryLatency(std::uint64_t timestamp, std::uint64_t now,
                                             platform::Timebase timebase);
inline std::optional<std::uint64_t> deliveryLatency(const platform::Event& event, std::uint64_t now,
                                                    platform::Timebase timebase) {
  return deliveryLatency(event.timestamp(), now, timebase);
}

}  // namespace tollwick
