// The session's clock: the real monotonic clock for a running agent, or a
// virtual one that only moves when advanced (tests, scripted sessions).
// While the machine sleeps the continuous clock and wall time go on and the
// uptime clock stands still, as on macOS.
// Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/runtime.h"

namespace tollwick::sim {

class SessionClock : public platform::Clock {
 public:
  enum class Mode { real, virtualTime };
  explicit SessionClock(Mode mode);

  Mode mode() const { return mode_; }
  bool isVirtual() const { return mode_ == Mode::virtualTime; }

  std::uint64_t uptimeNanos() const override;
  std::uint64_t continuousNanos() const override;
  double wallSeconds() const override;
  // Microseconds since 1970, exact (for log timestamps).
  std::int64_t wallMicros() const;
  platform::Timebase timebase() const override;
  // Numerator and denominator of at least 1.
  void setTimebase(platform::Timebase tb);
  // A time base a machine could have: a tick of at most a microsecond, and
  // few enough ticks a nanosecond that 64-bit timestamps last for years.
  static bool usableTimebase(platform::Timebase tb);
  // Counts setTimebase calls that changed the time base (the machine file keeps it).
  std::uint64_t timebaseChanges() const { return timebaseChanges_.load(); }
  static constexpr std::uint64_t kMaxTickNanos = 1000;
  static constexpr std::uint64_t kMaxTicksPerNano = 100;
  // An event's timestamp now: uptime in ticks of the time base, which are
  // nanoseconds when the time base is 1/1.
  std::uint64_t eventTimestamp() const;

  // Virtual mode: work of another thread due at a time of this clock (a run
  // loop's timer). The clock fires it when it moves past that time and waits
  // until it has run.
  class Alarm {
   public:
    virtual ~Alarm() = default;
    // The continuous time it is due at; none once it fires no more.
    virtual std::optional<std::uint64_t> due() const = 0;
    // Runs what is due by `now` on the alarm's own thread; returns once it has run.
    virtual void fire(std::uint64_t now) = 0;
  };
  // Virtual mode, any thread: the clock fires `alarm` for as long as it lives.
  void addAlarm(std::weak_ptr<Alarm> alarm);

  // Virtual mode only, one thread at a time (the main thread's loop): moves
  // the continuous clock to t (never backwards); the uptime clock moves with
  // it. Runs the before-move hook first; then, in due order, moves to each
  // alarm due by t, fires it and runs the hook again, so the move ends only
  // once what fell due on any thread has run.
  void setVirtualNow(std::uint64_t t);
  // Virtual mode: called before the clock moves on, so that what other
  // threads were handed at the earlier time runs at that time (the session's
  // settle, hooked by SettleHooks). Set and cleared by the hook's owner while
  // no other thread uses the clock.
  void setBeforeMove(std::function<void()> hook) { beforeMove_ = std::move(hook); }
  // The machine sleeps for nanos: continuous and wall time move on by nanos,
  // uptime does not.
  void sleepFor(std::uint64_t nanos);

 private:
  Mode mode_;
  std::atomic<std::uint64_t> virtualNow_;  // continuous, virtual mode
  std::atomic<std::uint64_t> slept_{0};    // time spent asleep
  std::uint64_t realOrigin_ = 0;
  std::int64_t wallOriginMicros_ = 0;
  std::atomic<std::uint64_t> timebase_{(1ull << 32) | 1};  // numerator << 32 | denominator
  std::atomic<std::uint64_t> timebaseChanges_{0};
  std::function<void()> beforeMove_;
  // The earliest alarm due by `limit` (the first added among equals); drops
  // the ones that fire no more.
  std::pair<std::shared_ptr<Alarm>, std::uint64_t> nextAlarm(std::uint64_t limit);
  std::mutex alarmsMutex_;
  std::vector<std::weak_ptr<Alarm>> alarms_;  // alarmsMutex_; only live ones are kept
};

}  // namespace tollwick::sim
