// A mouse report on its way through the system: its HID values queued on
// every open, scheduled HID manager, then the pointer motion that the
// device's acceleration makes of it, delivered through the window server.
// Neither waits for the other's receivers; the settle waits for both.
// report: the main thread or the hand's thread, never a tap's or a manager's
// thread (it waits for the listeners, and for room in a full manager queue).
// Reports are delivered one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "sim/delivery/window_server.h"
#include "sim/hid/motion_handoff.h"
#include "sim/hid/pointer_model.h"
#include "sim/hid/session_hid.h"
#include "sim/runtime/session_clock.h"
#include "sim/store/session_preferences.h"

namespace tollwick::sim {

class MouseMotion {
 public:
  MouseMotion(SessionHid& hid, WindowServer& server, SessionPreferences& preferences,
              SessionClock& clock);

  // One report of (dx, dy) counts. A report without motion sends nothing.
  // False for an unknown device or a keyboard.
  bool report(std::uint64_t deviceId, std::int64_t dx, std::int64_t dy);
  // "com.apple.mouse.scaling" as the system reads it now.
  double slider();
  // Points per count that the device's acceleration gives a report of
  // `counts` counts now; none for an unknown device.
  std::optional<double> gain(std::uint64_t deviceId, double counts);
  // The sum of every pointer delta so far, before the screen's edges hold
  // the cursor.
  PointerDelta moved();

 private:
  // Parsed curves kept by the revision of the properties they came from: a
  // property write, a replay or a load gives the service a new revision (a
  // new device comes with its own), so the next report parses again.
  // Round-robin over a few devices.
  struct CachedAcceleration {
    std::uint64_t revision = 0;  // 0: empty (no service has it)
    Acceleration acceleration;
  };
  static constexpr std::size_t kCachedDevices = 4;

  // The acceleration the device's service holds now, or null for an unknown
  // device. reportMutex_ held; valid until it is released.
  const Acceleration* accelerationOf(std::uint64_t deviceId);

  SessionHid& hid_;
  WindowServer& server_;
  SessionPreferences& preferences_;
  SessionClock& clock_;
  std::mutex reportMutex_;  // one report at a time; guards what follows
  PointerDelta moved_;
  MotionHandoff handoff_;
  std::array<CachedAcceleration, kCachedDevices> cache_;
  std::size_t nextCached_ = 0;
};

}  // namespace tollwick::sim
