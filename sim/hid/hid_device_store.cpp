/*
 * Holds the HID event system's whole state in one State value, together with a running cost of
 * that state's share of the machine file. Single property changes go through putIfFits, which
 * adjusts cost_ by the difference between the new and old entries. Structural changes are made on
 * the state and then kept by keepIfFits, which restores a saved copy when the new cost would not
 * fit. Removals and clears only shrink the state, so they recompute the cost without a check. A
 * property write that moves a value advances the state's sequence and, for a service, draws a
 * fresh revision from lastRevision_; replay applies recorded changes only above that sequence.
 */
#include "sim/hid/hid_device_store.h"

#include <algorithm>

#include "platform/hid.h"
#include "sim/hid/hid_persistence.h"

namespace tollwick::sim {

using platform::Dict;
using platform::Value;

namespace {

// A trackpad's services carry both the mouse and the touch pad usage, so serviceConforms finds
// them under either pair.
std::vector<HidDeviceStore::Usage> usagesOf(HidDeviceStore::DeviceKind kind) {
  switch (kind) {
    case HidDeviceStore::DeviceKind::mouse:
      return {{platform::kHidPageGenericDesktop, platform::kHidUsageGdMouse}};
    case HidDeviceStore::DeviceKind::trackpad:
      return {{platform::kHidPageGenericDesktop, platform::kHidUsageGdMouse},
              {platform::kHidPageDigitizer, platform::kHidUsageDigTouchPad}};
    // Breaking out to the shared return makes keyboard also the answer for any value outside the
    // enum.
    case HidDeviceStore::DeviceKind::keyboard:
      break;
  }
  return {{platform::kHidPageGenericDesktop, platform::kHidUsageGdKeyboard}};
}

// Uses the same fallback as usagesOf: keyboard, and any value outside the enum, get the keyboard
// name.
const char* defaultProduct(HidDeviceStore::DeviceKind kind) {
  switch (kind) {
    case HidDeviceStore::DeviceKind::mouse:
      return "USB Optical Mouse";
    case HidDeviceStore::DeviceKind::trackpad:
      return "Apple Internal Trackpad";
    case HidDeviceStore::DeviceKind::keyboard:
      break;
  }
  return "Apple Internal Keyboard";
}

}  // namespace

// ---- devices ----

HidDeviceStore::HidDeviceStore() : cost_(HidPersistence::cost(state_)) {}

const HidDeviceStore::Device* HidDeviceStore::add(DeviceKind kind, const DeviceOptions& options,
                                                  const Dict& given) {
  // The copy includes nextDeviceId and nextServiceId, so a device refused for size leaves even the
  // id counters as they were. lastRevision_ is not restored, which costs nothing because revisions
  // only need to be unique.
  State before = state_;
  Device device;
  device.id = state_.nextDeviceId++;
  device.kind = kind;
  device.product = options.product.empty() ? defaultProduct(kind) : options.product;
  // Out-of-range options are clamped rather than refused: a cpi of 50 becomes 100, and 40000
  // becomes 32000.
  device.cpi = std::clamp(options.cpi, kMinCpi, kMaxCpi);
  device.reportRate = std::clamp(options.reportRate, kMinReportRate, kMaxReportRate);
  // A fault under kEveryKey covers every key that has no fault of its own, so each write is
  // accepted and nothing is stored.
  if (options.notKept) device.faults.emplace(kEveryKey, Fault::notKept);
  // A services count of zero or below still gives the device one service.
  for (int i = 0; i < std::max(1, options.services); ++i) {
    Service service{state_.nextServiceId++,
                    usagesOf(kind),
                    {{"Product", Value(device.product)}},
                    ++lastRevision_};
    if (options.clickTime) service.properties.emplace("HIDClickTime", Value(*options.clickTime));
    // emplace never overwrites, so the "Product" and "HIDClickTime" already set win over keys of
    // the same name in given.
    for (const auto& [key, value] : given) service.properties.emplace(key, value);
    device.services.push_back(std::move(service));
  }
  state_.devices.push_back(std::move(device));
  if (!keepIfFits(std::move(before))) return nullptr;
  // The pointer stays valid only until the next change to the device list.
  return &state_.devices.back();
}

// Revisions are never saved, so every loaded service draws a new one above any given before. A
// revision a caller held from before the replace can therefore never compare equal. The cost is
// recomputed here without a fit check.
void HidDeviceStore::replaceState(State state) {
  state_ = std::move(state);
  for (Device& device : state_.devices)
    for (Service& service : device.services) service.revision = ++lastRevision_;
  cost_ = HidPersistence::cost(state_);
}

bool HidDeviceStore::keepIfFits(State before) {
  PlistCost cost = HidPersistence::cost(state_);
  // Restoring before undoes the whole structural change, including any ids taken while making it.
  if (!HidPersistence::fits(cost)) {
    state_ = std::move(before);
    return false;
  }
  cost_ = cost;
  return true;
}

bool HidDeviceStore::remove(std::uint64_t deviceId) {
  // erase_if returns the number of devices erased; zero means no device had that id.
  if (std::erase_if(state_.devices, [&](const Device& d) { return d.id == deviceId; }) == 0)
    return false;
  cost_ = HidPersistence::cost(state_);
  return true;
}

HidDeviceStore::Device* HidDeviceStore::mutableDevice(std::uint64_t deviceId) {
  for (Device& device : state_.devices)
    if (device.id == deviceId) return &device;
  return nullptr;
}

const HidDeviceStore::Device* HidDeviceStore::findDevice(std::uint64_t deviceId) const {
  for (const Device& device : state_.devices)
    if (device.id == deviceId) return &device;
  return nullptr;
}

std::vector<std::uint64_t> HidDeviceStore::serviceIds() const {
  std::vector<std::uint64_t> ids;
  for (const Device& device : state_.devices)
    for (const Service& service : device.services) ids.push_back(service.id);
  return ids;
}

std::vector<std::uint64_t> HidDeviceStore::serviceIds(const Device& device) const {
  std::vector<std::uint64_t> ids;
  for (const Service& service : device.services) ids.push_back(service.id);
  return ids;
}

std::pair<HidDeviceStore::Device*, HidDeviceStore::Service*> HidDeviceStore::findService(
    std::uint64_t serviceId) {
  for (Device& device : state_.devices)
    for (Service& service : device.services)
      if (service.id == serviceId) return {&device, &service};
  return {nullptr, nullptr};
}

std::pair<const HidDeviceStore::Device*, const HidDeviceStore::Service*>
HidDeviceStore::findService(std::uint64_t serviceId) const {
  for (const Device& device : state_.devices)
    for (const Service& service : device.services)
      if (service.id == serviceId) return {&device, &service};
  return {nullptr, nullptr};
}

std::optional<HidDeviceStore::MouseInfo> HidDeviceStore::mouseInfo(std::uint64_t deviceId) const {
  const Device* device = findDevice(deviceId);
  if (!device || device->kind == DeviceKind::keyboard) return std::nullopt;
  return MouseInfo{device->cpi, device->reportRate};
}

std::uint64_t HidDeviceStore::firstMouse() const {
  for (const Device& device : state_.devices)
    if (device.kind == DeviceKind::mouse) return device.id;
  // Zero means there is no mouse.
  return 0;
}

std::vector<HidDeviceStore::ServiceInfo> HidDeviceStore::services() const {
  std::vector<ServiceInfo> out;
  for (const Device& device : state_.devices)
    for (const Service& service : device.services)
      out.push_back(
          {service.id, device.id, device.kind, device.product, service.usages, service.properties});
  return out;
}

// ---- properties ----

bool HidDeviceStore::write(Dict& properties, const FaultMap& faults, const std::string& key,
                           const Value& value, bool* changed) {
  *changed = false;
  // A key's own fault takes precedence over the kEveryKey fault.
  auto fault = faults.find(key);
  if (fault == faults.end()) fault = faults.find(kEveryKey);
  // With any fault the value is left alone; only the result differs, false for refuse and true for
  // notKept.
  if (fault != faults.end()) return fault->second == Fault::notKept;
  // Writing an equal value counts as accepted, but *changed stays false, so no sequence or
  // revision is spent on it.
  if (const Value* old = platform::find(properties, key); old && old->v == value.v) return true;
  if (!putIfFits(properties, key, value)) return false;
  *changed = true;
  return true;
}

bool HidDeviceStore::putIfFits(Dict& properties, const std::string& key,
                               const std::optional<Value>& value) {
  // The cost after the change is the current cost plus the new entry minus the old one. For
  // example, replacing an entry of cost {2, 20} with one of {3, 30} raises the total by {1, 10}.
  PlistCost next = cost_;
  if (value) {
    PlistCost added = plistEntryCost(key, *value);
    if (!HidPersistence::valueNestingFits(plistCost(*value))) return false;
    next.objects += added.objects;
    next.bytes += added.bytes;
  }
  auto it = properties.find(key);
  if (it != properties.end()) {
    PlistCost removed = plistEntryCost(key, it->second);
    next.objects -= removed.objects;
    next.bytes -= removed.bytes;
  }
  // A removal is never refused, since it only lowers the cost. Removing a key that is absent
  // leaves both the dictionary and the cost as they were.
  if (value && !HidPersistence::fits(next)) return false;
  if (value)
    properties.insert_or_assign(key, *value);
  else if (it != properties.end())
    properties.erase(it);
  cost_.objects = next.objects;
  cost_.bytes = next.bytes;
  return true;
}

std::optional<Value> HidDeviceStore::copyServiceProperty(std::uint64_t serviceId,
                                                         const std::string& key) const {
  auto [device, service] = findService(serviceId);
  if (!service) return std::nullopt;
  const Value* v = platform::find(service->properties, key);
  return v ? std::optional<Value>(*v) : std::nullopt;
}

HidDeviceStore::Write HidDeviceStore::setServiceProperty(std::uint64_t serviceId,
                                                         const std::string& key,
                                                         const Value& value) {
  auto [device, service] = findService(serviceId);
  if (!service) return {};
  // The write is not applied at all. The ids are copied before remove, because erasing the device
  // leaves the device and service pointers dangling.
  if (device->vanishes) {
    // Pulled out just before the write reached it.
    std::vector<std::uint64_t> gone = serviceIds(*device);
    remove(device->id);
    return {false, true, 0, std::move(gone)};
  }
  bool changed = false;
  Write result;
  result.accepted = write(service->properties, device->faults, key, value, &changed);
  if (changed) {
    // The state's sequence advances only when a value actually moved.
    result.sequence = ++state_.sequence;
    service->revision = ++lastRevision_;
  }
  return result;
}

bool HidDeviceStore::serviceConforms(std::uint64_t serviceId, std::uint32_t page,
                                     std::uint32_t usage) const {
  auto [device, service] = findService(serviceId);
  if (!service) return false;
  return std::find(service->usages.begin(), service->usages.end(), Usage{page, usage}) !=
         service->usages.end();
}

std::optional<Value> HidDeviceStore::copySystemProperty(const std::string& key) const {
  const Value* v = platform::find(state_.systemProperties, key);
  return v ? std::optional<Value>(*v) : std::nullopt;
}

HidDeviceStore::Write HidDeviceStore::setSystemProperty(const std::string& key,
                                                        const Value& value) {
  bool changed = false;
  Write result;
  result.accepted = write(state_.systemProperties, state_.systemFaults, key, value, &changed);
  // The event system's properties carry no revision, so only the sequence advances.
  if (changed) result.sequence = ++state_.sequence;
  return result;
}

std::uint64_t HidDeviceStore::setEventSystemProperty(const std::string& key,
                                                     const std::optional<Value>& value) {
  // This call bypasses the fault maps entirely; only the size limit can refuse it.
  if (!putIfFits(state_.systemProperties, key, value)) return 0;
  return ++state_.sequence;
}

bool HidDeviceStore::replay(const PropertyChange& change) {
  // A change at or below the state's sequence is already part of the state, so replaying it again
  // would be redundant.
  if (change.sequence <= state_.sequence) return false;
  Dict* properties = &state_.systemProperties;
  if (change.serviceId != kEventSystem) {
    auto [device, service] = findService(change.serviceId);
    if (!service) return false;
    properties = &service->properties;
    // The revision is bumped even when putIfFits then refuses the change; it stays unique either
    // way.
    service->revision = ++lastRevision_;
  }
  if (!putIfFits(*properties, change.key, change.value)) return false;
  // The recorded sequence is copied rather than incremented, so gaps in the journal's numbering
  // carry over.
  state_.sequence = change.sequence;
  return true;
}

// ---- faults ----

HidDeviceStore::FaultMap* HidDeviceStore::faultsOf(std::uint64_t deviceId) {
  // Id 0 (kEventSystem) selects the event system's own fault map rather than any device's.
  if (deviceId == kEventSystem) return &state_.systemFaults;
  Device* device = mutableDevice(deviceId);
  return device ? &device->faults : nullptr;
}

bool HidDeviceStore::fault(std::uint64_t deviceId, const std::string& key, Fault fault) {
  if (!faultsOf(deviceId)) return false;
  // A new key adds its name to the machine file's cost, so the fault is kept only when the state
  // still fits; otherwise the earlier map returns.
  State before = state_;
  faultsOf(deviceId)->insert_or_assign(key, fault);
  return keepIfFits(std::move(before));
}

bool HidDeviceStore::clearFaults(std::uint64_t deviceId) {
  auto* faults = faultsOf(deviceId);
  if (!faults) return false;
  // Clearing only shrinks the state, so no fit check is needed.
  faults->clear();
  cost_ = HidPersistence::cost(state_);
  return true;
}

bool HidDeviceStore::vanishBeforeWrite(std::uint64_t deviceId) {
  Device* device = mutableDevice(deviceId);
  if (!device) return false;
  // This takes effect at the next setServiceProperty on any of the device's services.
  device->vanishes = true;
  return true;
}

void HidDeviceStore::setSystemFault(SystemFault fault, bool on) {
  // Erasing before pushing keeps each fault in the list at most once.
  std::erase(state_.systemFaultsOn, fault);
  if (on) state_.systemFaultsOn.push_back(fault);
}

bool HidDeviceStore::systemFaultOn(SystemFault fault) const {
  const auto& on = state_.systemFaultsOn;
  return std::find(on.begin(), on.end(), fault) != on.end();
}

// ---- names ----

const char* HidDeviceStore::kindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::mouse:
      return "mouse";
    case DeviceKind::trackpad:
      return "trackpad";
    case DeviceKind::keyboard:
      break;
  }
  return "keyboard";
}

// Names round-trip through kindName. A string that names no kind gives none, rather than falling
// back to keyboard.
std::optional<HidDeviceStore::DeviceKind> HidDeviceStore::kindFromName(std::string_view name) {
  for (DeviceKind kind : {DeviceKind::mouse, DeviceKind::trackpad, DeviceKind::keyboard})
    if (name == kindName(kind)) return kind;
  return std::nullopt;
}

const char* HidDeviceStore::systemFaultName(SystemFault fault) {
  switch (fault) {
    case SystemFault::serviceList:
      return "service-list";
    case SystemFault::notificationPort:
      return "notification-port";
    case SystemFault::matching:
      return "matching";
  }
  // A value outside the enum gets the empty name, which systemFaultFromName never matches.
  return "";
}

std::optional<HidDeviceStore::SystemFault> HidDeviceStore::systemFaultFromName(
    std::string_view name) {
  for (auto fault :
       {SystemFault::serviceList, SystemFault::notificationPort, SystemFault::matching})
    if (name == systemFaultName(fault)) return fault;
  return std::nullopt;
}

}  // namespace tollwick::sim
