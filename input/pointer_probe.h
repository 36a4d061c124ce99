// A listen-only tap on pointer motion that logs, per 1,000 events, how late
// they arrive and how many arrive a second. start and the destructor: main
// thread. handleEvent and the counters: the probe's tap thread only. The
// tap's handler uses this object: the tap goes with it.
#pragma once

#include <cstdint>
#include <memory>

#include "input/latency_stats.h"
#include "input/time_base.h"
#include "platform/events.h"
#include "platform/log.h"
#include "support/event_tap_thread.h"

namespace tollwick {

class PointerProbe {
 public:
  static constexpr std::int64_t kBatch = 1000;

  PointerProbe(platform::EventServices& services, platform::Threads& threads,
               const TimeBase& timeBase, std::shared_ptr<platform::Logger> logger);
  // Stops the tap and waits for a callback in flight.
  ~PointerProbe();
  PointerProbe(const PointerProbe&) = delete;
  PointerProbe& operator=(const PointerProbe&) = delete;

  // Starts the tap once; a refused tap is logged and not retried.
  void start();
  // Always true: the probe only listens.
  bool handleEvent(platform::EventType type, platform::Event& event);

  const EventTapThread& currentTap() const { return tap; }
  // Main thread: stops the tap, as the destructor does, and keeps it stopped.
  void stop();

 private:
  LatencyStats stats;
  std::uint64_t started = 0;
  bool tried = false;  // main thread

  platform::EventServices& services_;
  platform::Threads& threads_;
  const TimeBase& timeBase_;
  std::shared_ptr<platform::Logger> logger_;
  // Main thread only. Declared last: it goes first, before what its handler reads.
  EventTapThread tap;
};

}  // namespace tollwick
