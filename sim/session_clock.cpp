#include "sim/session_clock.h"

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
constexpr double kVirtualWallStart = 1797379200.0;  // 2026-12-16 00:00:00 UTC
}  // namespace

SessionClock::SessionClock(Mode mode) : mode_(mode), virtualNow_(kVirtualBoot) {
  if (mode_ == Mode::real) {
    realOrigin_ = monotonicNanos();
    wallOrigin_ =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  } else {
    wallOrigin_ = kVirtualWallStart;
  }
}

std::uint64_t SessionClock::uptimeNanos() const {
  if (mode_ == Mode::real) return monotonicNanos();
  return virtualNow_.load(std::memory_order_acquire);
}

double SessionClock::wallSeconds() const {
  if (mode_ == Mode::real) return wallOrigin_ + double(monotonicNanos() - realOrigin_) / 1e9;
  return wallOrigin_ + double(uptimeNanos() - kVirtualBoot) / 1e9;
}

void SessionClock::setVirtualNow(std::uint64_t t) {
  std::uint64_t cur = virtualNow_.load();
  while (t > cur && !virtualNow_.compare_exchange_weak(cur, t)) {
  }
}

}  // namespace tollwick::sim
