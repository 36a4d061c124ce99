// Brings the HID part of the machine file to within `room` bytes of its
// limit, with one large property on the first trackpad: a write that needs
// more is refused, and unplugging the trackpad makes room again.
#pragma once

#include <gtest/gtest.h>

#include "sim/hid/hid_persistence.h"
#include "sim/hid/session_hid.h"
#include "sim/store/plist_guard.h"

namespace tollwick::testutil {

inline bool fillMachineFile(sim::SessionHid& hid, std::size_t room) {
  auto client = hid.createSimpleClient();
  auto services = client ? client->copyServices() : std::nullopt;
  if (!services) return false;
  for (const auto& service : *services) {
    if (!service->conformsTo(platform::kHidPageDigitizer, platform::kHidUsageDigTouchPad)) continue;
    const auto used = sim::plistCost(platform::Value(hid.saveState())).bytes;
    return service->setProperty(
        "Big", platform::Value(platform::Data(sim::HidPersistence::kMaxBytes - used - room, 0)));
  }
  return false;
}

}  // namespace tollwick::testutil
