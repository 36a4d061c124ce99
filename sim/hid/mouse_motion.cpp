#include "sim/hid/mouse_motion.h"

#include <cmath>

#include "sim/hid/pointer_model.h"

namespace tollwick::sim {

MouseMotion::MouseMotion(SessionHid& hid, WindowServer& server, SessionPreferences& preferences,
                         SessionClock& clock)
    : hid_(hid), server_(server), preferences_(preferences), clock_(clock) {}

double MouseMotion::slider() {
  auto value = preferences_.copyAppValue("com.apple.mouse.scaling");
  auto number = value ? value->number() : std::nullopt;
  return number && std::isfinite(*number) ? *number : kDefaultSlider;
}

std::optional<double> MouseMotion::gain(std::uint64_t deviceId, double counts) {
  Acceleration acceleration;
  if (!hid_.mouseInfo(deviceId) ||
      !hid_.readDeviceProperties(
          deviceId, [&](const platform::Dict& p) { acceleration = readAcceleration(p); }))
    return std::nullopt;
  return reportGain(acceleration, slider(), counts);
}

bool MouseMotion::report(std::uint64_t deviceId, std::int64_t dx, std::int64_t dy) {
  if (!hid_.mouseInfo(deviceId)) return false;
  if (dx == 0 && dy == 0) return true;
  std::lock_guard lock(reportMutex_);
  // The acceleration the service holds at this moment.
  Acceleration acceleration;
  if (!hid_.readDeviceProperties(
          deviceId, [&](const platform::Dict& p) { acceleration = readAcceleration(p); }))
    return false;
  const PointerDelta delta = reportDelta(acceleration, slider(), dx, dy);
  server_.settleListeners();  // the last report's pointer event is seen before these values
  if (!hid_.injectMotion(deviceId, dx, dy, clock_.uptimeNanos())) return false;
  // The event system hands the values on before the window server moves the
  // pointer, as on the machine.
  hid_.flushManagers();
  server_.moveMouse(delta.dx, delta.dy);
  moved_.dx += delta.dx;
  moved_.dy += delta.dy;
  return true;
}

PointerDelta MouseMotion::moved() {
  std::lock_guard lock(reportMutex_);
  return moved_;
}

}  // namespace tollwick::sim
