#include "sim/mouse/mouse_motion.h"

#include <cmath>

#include "sim/delivery/receiver_callback.h"
#include "sim/hid/pointer_model.h"

namespace tollwick::sim {

MouseMotion::MouseMotion(SessionHid& hid, WindowServer& server, SessionPreferences& preferences,
                         SessionClock& clock)
    : hid_(hid), server_(server), preferences_(preferences), clock_(clock) {}

namespace {
// Built once: a key this long would otherwise go to the heap every report.
const std::string& sliderKey() {
  static const std::string key = "com.apple.mouse.scaling";
  return key;
}
}  // namespace

double MouseMotion::slider() {
  auto value = preferences_.copyAppValue(sliderKey());
  auto number = value ? value->number() : std::nullopt;
  return number && std::isfinite(*number) ? *number : kDefaultSlider;
}

const Acceleration* MouseMotion::accelerationOf(std::uint64_t deviceId) {
  const Acceleration* found = nullptr;
  hid_.readDeviceProperties(deviceId, [&](const platform::Dict& p, std::uint64_t revision) {
    for (const auto& entry : cache_)
      if (entry.revision == revision) {
        found = &entry.acceleration;
        return;
      }
    auto& entry = cache_[nextCached_];
    nextCached_ = (nextCached_ + 1) % cache_.size();
    entry.acceleration = readAcceleration(p);
    entry.revision = revision;
    found = &entry.acceleration;
  });
  return found;
}

std::optional<double> MouseMotion::gain(std::uint64_t deviceId, double counts) {
  if (!hid_.mouseInfo(deviceId)) return std::nullopt;
  std::lock_guard lock(reportMutex_);
  const Acceleration* acceleration = accelerationOf(deviceId);
  if (!acceleration) return std::nullopt;
  return reportGain(*acceleration, slider(), counts);
}

bool MouseMotion::report(std::uint64_t deviceId, std::int64_t dx, std::int64_t dy) {
  ReceiverCallback::forbid("MouseMotion::report");
  if (!hid_.mouseInfo(deviceId)) return false;
  if (dx == 0 && dy == 0) return true;
  std::lock_guard lock(reportMutex_);
  // The acceleration the service holds at this moment.
  const Acceleration* acceleration = accelerationOf(deviceId);
  if (!acceleration) return false;
  const PointerDelta delta = reportDelta(*acceleration, slider(), dx, dy);
  server_.awaitListeners();  // the last report's pointer event is seen before these values
  // The event system hands the values on before the window server moves the
  // pointer, as on the machine, and neither waits for the other's receivers.
  // A manager and a listener on one thread take them in that order (its run
  // loop performs its sources in the order they were signalled); on two
  // threads they race, as they may on the machine.
  if (!hid_.reportMotion(handoff_, deviceId, dx, dy, clock_.uptimeNanos())) return false;
  handoff_.clear();
  server_.devices().moveMouse(delta.dx, delta.dy);
  moved_.dx += delta.dx;
  moved_.dy += delta.dy;
  return true;
}

PointerDelta MouseMotion::moved() {
  std::lock_guard lock(reportMutex_);
  return moved_;
}

}  // namespace tollwick::sim
