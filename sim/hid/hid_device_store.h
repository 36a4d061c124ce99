// The HID event system's store: connected devices with their services and
// properties, the event system's own properties, and the faults and refusals
// the session can switch on. It refuses any change after which its part of
// the machine file would pass that file's limit, so what it holds can always
// be saved and read back. A plain store: SessionHid's lock is held for every
// call, and it calls no one back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value.h"
#include "sim/store/plist_guard.h"

namespace tollwick::sim {

class HidDeviceStore {
 public:
  enum class DeviceKind { mouse, trackpad, keyboard };
  static constexpr int kDefaultCpi = 1000;
  static constexpr int kDefaultReportRate = 1000;
  static constexpr int kMinCpi = 100, kMaxCpi = 32000;
  static constexpr int kMinReportRate = 10, kMaxReportRate = 8000;
  struct DeviceOptions {
    std::string product;  // empty: the kind's usual product name
    int services = 1;
    std::optional<std::int64_t> clickTime;  // the device's own "HIDClickTime"
    int cpi = kDefaultCpi;                  // resolution, counts per inch
    int reportRate = kDefaultReportRate;    // reports a second
    bool notKept = false;                   // every property write accepted and not kept
  };
  struct MouseInfo {
    int cpi = kDefaultCpi;
    int reportRate = kDefaultReportRate;
  };
  // refuse: a write returns false and the old value stays; notKept: a write
  // returns true but the old value stays.
  enum class Fault { refuse, notKept };
  // A fault under this key applies to every key without one of its own.
  static constexpr const char* kEveryKey = "*";
  // Failures of the event system itself: the service list cannot be copied,
  // no notification port can be made, a matching registration fails.
  enum class SystemFault { serviceList, notificationPort, matching };
  using Usage = std::pair<std::uint32_t, std::uint32_t>;  // usage page, usage
  struct ServiceInfo {
    std::uint64_t serviceId = 0, deviceId = 0;
    DeviceKind kind = DeviceKind::mouse;
    std::string product;
    std::vector<Usage> usages;
    platform::Dict properties;
  };
  // One accepted property write that changed a value, in the order of
  // `sequence`; serviceId kEventSystem for the event system, value none for
  // a property removed.
  struct PropertyChange {
    std::uint64_t sequence = 0;
    std::uint64_t serviceId = 0;
    std::string key;
    std::optional<platform::Value> value;
  };
  // Faults on this id apply to the event system's own properties.
  static constexpr std::uint64_t kEventSystem = 0;
  static constexpr std::int64_t kDefaultClickTime = 500000000;

  using FaultMap = std::map<std::string, Fault, std::less<>>;
  struct Service {
    std::uint64_t id = 0;
    std::vector<Usage> usages;
    platform::Dict properties;
    // Taken afresh from the store whenever the properties change (also when
    // the service is added or loaded); never saved. No two contents of any
    // service share one, so an equal revision means unchanged properties.
    std::uint64_t revision = 0;
  };
  struct Device {
    std::uint64_t id = 0;
    DeviceKind kind = DeviceKind::mouse;
    std::string product;
    std::vector<Service> services;
    FaultMap faults;
    bool vanishes = false;  // pulled out at the next property write
    int cpi = kDefaultCpi;
    int reportRate = kDefaultReportRate;
  };
  // Everything the machine file keeps of the event system.
  struct State {
    std::vector<Device> devices;  // in connection order
    platform::Dict systemProperties{{"HIDClickTime", platform::Value(kDefaultClickTime)}};
    FaultMap systemFaults;
    bool monitorRefused = false;
    bool typedClientsMissing = false;  // no call that makes typed clients
    bool simpleRefused = false;
    std::vector<SystemFault> systemFaultsOn;
    std::uint64_t nextDeviceId = 1;
    std::uint64_t nextServiceId = 1;
    std::uint64_t sequence = 0;  // of the last property change
  };
  // What a property write did: accepted, and the sequence of its change (0
  // when no value moved); vanished when the device was pulled out instead.
  struct Write {
    bool accepted = false;
    bool vanished = false;
    std::uint64_t sequence = 0;
    // The services that went with a vanished device.
    std::vector<std::uint64_t> gone;
  };

  HidDeviceStore();

  // Adds a device, its services given the properties `given` too; none when
  // the machine file could not hold it.
  const Device* add(DeviceKind kind, const DeviceOptions& options, const platform::Dict& given);
  bool remove(std::uint64_t deviceId);
  const Device* findDevice(std::uint64_t deviceId) const;
  const std::vector<Device>& devices() const { return state_.devices; }
  std::vector<std::uint64_t> serviceIds() const;
  std::vector<std::uint64_t> serviceIds(const Device& device) const;

  std::optional<platform::Value> copyServiceProperty(std::uint64_t serviceId,
                                                     const std::string& key) const;
  Write setServiceProperty(std::uint64_t serviceId, const std::string& key,
                           const platform::Value& value);
  bool serviceConforms(std::uint64_t serviceId, std::uint32_t page, std::uint32_t usage) const;
  std::optional<platform::Value> copySystemProperty(const std::string& key) const;
  Write setSystemProperty(const std::string& key, const platform::Value& value);
  // Sets (or with none removes) a property from outside; returns its
  // sequence, 0 when refused.
  std::uint64_t setEventSystemProperty(const std::string& key,
                                       const std::optional<platform::Value>& value);
  // Applies a recorded change again if it is newer than the state and fits.
  bool replay(const PropertyChange& change);

  // False when the key would not fit.
  bool fault(std::uint64_t deviceId, const std::string& key, Fault fault);
  bool clearFaults(std::uint64_t deviceId);
  bool vanishBeforeWrite(std::uint64_t deviceId);
  void setMonitorRefused(bool refused) { state_.monitorRefused = refused; }
  void setTypedClientsMissing(bool missing) { state_.typedClientsMissing = missing; }
  void setSimpleRefused(bool refused) { state_.simpleRefused = refused; }
  bool monitorRefused() const { return state_.monitorRefused; }
  bool typedClientsMissing() const { return state_.typedClientsMissing; }
  bool simpleRefused() const { return state_.simpleRefused; }
  void setSystemFault(SystemFault fault, bool on);
  bool systemFaultOn(SystemFault fault) const;

  std::optional<MouseInfo> mouseInfo(std::uint64_t deviceId) const;
  std::uint64_t firstMouse() const;
  std::vector<ServiceInfo> services() const;
  const platform::Dict& eventSystemProperties() const { return state_.systemProperties; }

  const State& state() const { return state_; }
  void replaceState(State state);

  static const char* kindName(DeviceKind kind);
  static std::optional<DeviceKind> kindFromName(std::string_view name);
  static const char* systemFaultName(SystemFault fault);
  static std::optional<SystemFault> systemFaultFromName(std::string_view name);

 private:
  Device* mutableDevice(std::uint64_t deviceId);
  std::pair<Device*, Service*> findService(std::uint64_t serviceId);
  std::pair<const Device*, const Service*> findService(std::uint64_t serviceId) const;
  FaultMap* faultsOf(std::uint64_t deviceId);
  // Writes under faults; true when accepted, *changed when the value moved.
  bool write(platform::Dict& properties, const FaultMap& faults, const std::string& key,
             const platform::Value& value, bool* changed);
  // Sets or (with none) removes key when the state still fits afterwards.
  bool putIfFits(platform::Dict& properties, const std::string& key,
                 const std::optional<platform::Value>& value);
  // Keeps a change made to the state's structure when it still fits;
  // otherwise puts back `before`.
  bool keepIfFits(State before);

  State state_;
  PlistCost cost_;                  // of the state's part of the machine file
  std::uint64_t lastRevision_ = 0;  // of any service; 0 is never given
};

}  // namespace tollwick::sim
