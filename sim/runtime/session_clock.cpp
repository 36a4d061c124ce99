#include "sim/runtime/session_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace tollwick::sim {

namespace {
std::uint64_t monotonicNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::uint64_t(ts.tv_sec) * 1'000'000'000ull + std::uint64_t(ts.tv_nsec);
}
// A virtual session starts an hour after boot, on a fixed day, so that its
// logs and files are the same at every run.
constexpr std::uint64_t kVirtualBoot = 3'600'000'000'000ull;
constexpr std::int64_t kVirtualWallStartMicros = 1797379200'000000;  // 2026-12-16 00:00:00 UTC
}  // namespace

SessionClock::SessionClock(Mode mode) : mode_(mode), virtualNow_(kVirtualBoot) {
  if (mode_ == Mode::real) {
    realOrigin_ = monotonicNanos();
    wallOriginMicros_ = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  } else {
    wallOriginMicros_ = kVirtualWallStartMicros;
  }
}

std::uint64_t SessionClock::uptimeNanos() const {
  if (mode_ == Mode::real) return monotonicNanos();
  return virtualNow_.load(std::memory_order_acquire) - slept_.load(std::memory_order_acquire);
}

std::uint64_t SessionClock::continuousNanos() const {
  if (mode_ == Mode::real) return monotonicNanos() + slept_.load(std::memory_order_acquire);
  return virtualNow_.load(std::memory_order_acquire);
}

std::int64_t SessionClock::wallMicros() const {
  std::uint64_t origin = mode_ == Mode::real ? realOrigin_ : kVirtualBoot;
  return wallOriginMicros_ + std::int64_t((continuousNanos() - origin) / 1000);
}

void SessionClock::sleepFor(std::uint64_t nanos) {
  // Uptime (continuous minus slept) stays where it is.
  if (mode_ == Mode::virtualTime) {
    slept_.fetch_add(nanos, std::memory_order_acq_rel);
    virtualNow_.fetch_add(nanos, std::memory_order_acq_rel);
  } else {
    slept_.fetch_add(nanos, std::memory_order_acq_rel);
  }
}

double SessionClock::wallSeconds() const {
  return double(wallMicros()) / 1e6;
}

platform::Timebase SessionClock::timebase() const {
  std::uint64_t packed = timebase_.load(std::memory_order_relaxed);
  return {std::uint32_t(packed >> 32), std::uint32_t(packed)};
}

void SessionClock::setTimebase(platform::Timebase tb) {
  std::uint64_t numer = tb.numer ? tb.numer : 1;
  std::uint64_t denom = tb.denom ? tb.denom : 1;
  if (timebase_.exchange(numer << 32 | denom, std::memory_order_relaxed) != (numer << 32 | denom))
    ++timebaseChanges_;
}

bool SessionClock::usableTimebase(platform::Timebase tb) {
  if (tb.numer == 0 || tb.denom == 0) return false;
  // At most kMaxTickNanos nanoseconds a tick, at most kMaxTicksPerNano ticks a nanosecond.
  return std::uint64_t(tb.numer) <= std::uint64_t(tb.denom) * kMaxTickNanos &&
         std::uint64_t(tb.denom) <= std::uint64_t(tb.numer) * kMaxTicksPerNano;
}

std::uint64_t SessionClock::eventTimestamp() const {
  auto tb = timebase();
  unsigned __int128 ticks = (unsigned __int128)uptimeNanos() * tb.denom / tb.numer;
  // Saturates rather than wraps, so timestamps never run backwards.
  return ticks > UINT64_MAX ? UINT64_MAX : std::uint64_t(ticks);
}

void SessionClock::addAlarm(std::weak_ptr<Alarm> alarm) {
  std::lock_guard lock(alarmsMutex_);
  std::erase_if(alarms_, [](const auto& weak) {
    auto held = weak.lock();
    return !held || !held->due();
  });
  alarms_.push_back(std::move(alarm));
}

std::pair<std::shared_ptr<SessionClock::Alarm>, std::uint64_t> SessionClock::nextAlarm(
    std::uint64_t limit) {
  std::pair<std::shared_ptr<Alarm>, std::uint64_t> next{nullptr, 0};
  std::lock_guard lock(alarmsMutex_);
  std::erase_if(alarms_, [&](const auto& weak) {
    auto alarm = weak.lock();
    auto due = alarm ? alarm->due() : std::nullopt;
    if (!due) return true;
    if (*due <= limit && (!next.first || *due < next.second)) next = {std::move(alarm), *due};
    return false;
  });
  return next;
}

void SessionClock::setVirtualNow(std::uint64_t t) {
  for (;;) {
    std::uint64_t cur = virtualNow_.load();
    if (t <= cur) return;
    if (beforeMove_) beforeMove_();
    auto [alarm, due] = nextAlarm(t);
    const std::uint64_t to = alarm ? std::max(due, cur) : t;
    while (to > cur && !virtualNow_.compare_exchange_weak(cur, to)) {
    }
    if (!alarm) return;
    // Outside any lock: the alarm waits for its own thread.
    alarm->fire(to);
    // What it did (its posts, the listeners they reached) settles at its time.
    if (beforeMove_) beforeMove_();
  }
}

}  // namespace tollwick::sim
