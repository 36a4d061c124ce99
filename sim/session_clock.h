// The session's clock: the real monotonic clock for a running agent, or a
// virtual one that only moves when advanced (tests, scripted sessions).
// Any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/runtime.h"

namespace tollwick::sim {

class SessionClock : public platform::Clock {
 public:
  enum class Mode { real, virtualTime };
  explicit SessionClock(Mode mode);

  Mode mode() const { return mode_; }
  bool isVirtual() const { return mode_ == Mode::virtualTime; }

  std::uint64_t uptimeNanos() const override;
  std::uint64_t continuousNanos() const override { return uptimeNanos(); }
  double wallSeconds() const override;
  // Microseconds since 1970, exact (for log timestamps).
  std::int64_t wallMicros() const;
  platform::Timebase timebase() const override { return timebase_; }
  void setTimebase(platform::Timebase tb) { timebase_ = tb; }

  // Virtual mode only: moves time to t (never backwards).
  void setVirtualNow(std::uint64_t t);

 private:
  Mode mode_;
  std::atomic<std::uint64_t> virtualNow_;
  std::uint64_t realOrigin_ = 0;
  std::int64_t wallOriginMicros_ = 0;
  platform::Timebase timebase_{};
};

}  // namespace tollwick::sim
