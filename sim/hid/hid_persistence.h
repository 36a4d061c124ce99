// The HID event system's part of the machine file: devices, properties,
// faults, refusals, id counters and the journal's sequence, to a property
// dictionary and back. Notification registrations and managers are not part
// of it. Pure functions; any thread.
#pragma once

#include "platform/value.h"
#include "sim/hid/hid_device_store.h"
#include "sim/store/plist_guard.h"

namespace tollwick::sim {

class HidPersistence {
 public:
  static platform::Dict save(const HidDeviceStore::State& state);
  // Entries that do not read as a device or a service are skipped; the id
  // counters move past every loaded id.
  static HidDeviceStore::State load(const platform::Dict& saved);

  // Levels the machine file puts around a service property's value: its
  // root, "hid", "Devices", the device, "Services", the service, "Properties".
  static constexpr std::size_t kValueNesting = 7;
  // The share of the machine file's limit the HID part may take; the rest
  // (the list's header and trailer, permissions, applications, layout, time
  // base) is the session's own.
  static constexpr std::size_t kMaxObjects = PlistLimits::kMaxObjects - 4096;
  static constexpr std::size_t kMaxBytes = PlistLimits::kMaxBytes - (256 << 10);

  // What save(state) costs in the machine file.
  static PlistCost cost(const HidDeviceStore::State& state);
  // Whether a HID part of that cost fits its share.
  static bool fits(const PlistCost& cost);
  // Whether a property value nests shallow enough for its place in the file.
  static bool valueNestingFits(const PlistCost& value);
};

}  // namespace tollwick::sim
