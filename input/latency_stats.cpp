/*
 * Turns event timestamps into delivery latencies and formats a batch's statistics in milliseconds
 * for the log.
 */
#include "input/latency_stats.h"

#include <cstdio>

namespace tollwick {

namespace {

// Two seconds in nanoseconds; a reading older than this counts as no latency.
constexpr std::uint64_t kStale = 2'000'000'000;

std::string millis(std::uint64_t nanos) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f ms", double(nanos) / 1'000'000.0);
  return text;
}

}  // namespace

std::optional<std::uint64_t> deliveryLatency(std::uint64_t timestamp, std::uint64_t now,
                                             platform::Timebase timebase) {
  // A zero denominator would divide by zero, so it counts as 1.
  std::uint64_t denom = timebase.denom ? timebase.denom : 1;
  if (now >= timestamp && now - timestamp < kStale) return now - timestamp;
  // In 128 bits: a product past 64 bits is no time on this clock, never a wrapped one.
  unsigned __int128 converted = (unsigned __int128)(timestamp / denom) * timebase.numer;
  if (converted > now) return std::nullopt;
  std::uint64_t age = now - std::uint64_t(converted);
  if (age < kStale) return age;
  return std::nullopt;
}

std::string LatencyStats::summary() const {
  // This guard also keeps the averages from dividing by zero.
  if (count < 1) return "no events";
  auto n = std::uint64_t(count);
  std::string text = std::to_string(count) + " events, delivery avg " + millis(delivery / n) +
                     " max " + millis(deliveryMax);
  // Omitted when every recorded handling time was zero.
  if (handlingMax != 0)
    text += ", Tollwick's handling avg " + millis(handling / n) + " max " + millis(handlingMax);
  return text;
}

}  // namespace tollwick
