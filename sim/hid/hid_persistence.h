// The HID event system's part of the machine file: devices, properties,
// faults, refusals, id counters and the journal's sequence, to a property
// dictionary and back. Notification registrations and managers are not part
// of it. Pure functions; any thread.
#pragma once

#include "platform/value.h"
#include "sim/hid/hid_device_store.h"

namespace tollwick::sim {

class HidPersistence {
 public:
  static platform::Dict save(const HidDeviceStore::State& state);
  // Entries that do not read as a device or a service are skipped; the id
  // counters move past every loaded id.
  static HidDeviceStore::State load(const platform::Dict& saved);
};

}  // namespace tollwick::sim
