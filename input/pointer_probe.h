// A listen-only tap on pointer motion that logs, per 1,000 events, how late
// they arrive and how many arrive a second. start: main thread.
// handleEvent and the counters: the probe's tap thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "input/event_tap_thread.h"
#include "input/latency_stats.h"
#include "input/time_base.h"
#include "platform/events.h"
#include "platform/log.h"

namespace tollwick {

class PointerProbe {
 public:
  static constexpr std::int64_t kBatch = 1000;

  PointerProbe(platform::EventServices& services, platform::Threads& threads,
               const TimeBase& timeBase, std::shared_ptr<platform::Logger> logger);

  // Starts the tap once; a refused tap is logged and not retried.
  void start();
  // Always true: the probe only listens.
  bool handleEvent(platform::EventType type, platform::Event& event);

  const std::shared_ptr<EventTapThread>& currentTap() const { return tap; }

 private:
  LatencyStats stats;
  std::uint64_t started = 0;
  std::shared_ptr<EventTapThread> tap;
  bool tried = false;  // main thread

  platform::EventServices& services_;
  platform::Threads& threads_;
  const TimeBase& timeBase_;
  std::shared_ptr<platform::Logger> logger_;
};

}  // namespace tollwick
