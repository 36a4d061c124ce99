/*
 * Turns HidDeviceStore's state into the dictionary kept in the machine file and back again. save
 * writes every field, while load is lenient: an entry of the wrong type drops only itself (a bad
 * service, a device left with no good service, an unknown fault name), missing numbers take their
 * defaults, CPI and report rate are clamped, and the id counters are raised past every loaded id.
 * cost, fits and valueNestingFits measure the saved form against the plist limits.
 */
#include "sim/hid/hid_persistence.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tollwick::sim {

using platform::Array;
using platform::Dict;
using platform::Value;
using Store = HidDeviceStore;

namespace {

const char* faultName(Store::Fault fault) {
  // Any fault other than refuse is saved as notKept.
  return fault == Store::Fault::refuse ? "refuse" : "notKept";
}

std::optional<Store::Fault> faultFromName(const std::string& name) {
  if (name == "refuse") return Store::Fault::refuse;
  if (name == "notKept") return Store::Fault::notKept;
  // An unknown name gives none, and loadFaults then drops that entry.
  return std::nullopt;
}

std::optional<std::int64_t> integerAt(const Dict& dict, std::string_view key) {
  const Value* v = platform::find(dict, key);
  if (v && v->asInteger()) return *v->asInteger();
  return std::nullopt;
}

const std::string* stringAt(const Dict& dict, std::string_view key) {
  const Value* v = platform::find(dict, key);
  return v ? v->asString() : nullptr;
}

bool boolAt(const Dict& dict, std::string_view key) {
  const Value* v = platform::find(dict, key);
  // A missing value or one that is not a bool reads as false.
  return v && v->asBool() && *v->asBool();
}

Dict saveFaults(const Store::FaultMap& faults) {
  Dict out;
  for (const auto& [key, fault] : faults) out.emplace(key, Value(faultName(fault)));
  return out;
}

Array saveSystemFaults(const std::vector<Store::SystemFault>& on) {
  Array out;
  for (auto fault : on) out.emplace_back(Store::systemFaultName(fault));
  return out;
}

Store::FaultMap loadFaults(const Dict& dict, std::string_view key) {
  Store::FaultMap faults;
  const Value* v = platform::find(dict, key);
  // A missing or non-dict entry gives no faults; entries whose value is not a known fault name are
  // skipped one at a time.
  if (!v || !v->asDict()) return faults;
  for (const auto& [name, entry] : *v->asDict())
    if (auto* s = entry.asString())
      if (auto fault = faultFromName(*s)) faults.emplace(name, *fault);
  return faults;
}

Value saveDevice(const Store::Device& device) {
  Array services;
  for (const Store::Service& service : device.services) {
    Array usages;
    for (const auto& [page, usage] : service.usages)
      usages.emplace_back(Array{Value(std::int64_t(page)), Value(std::int64_t(usage))});
    services.emplace_back(Dict{{"Id", Value(std::int64_t(service.id))},
                               {"Usages", Value(std::move(usages))},
                               {"Properties", Value(service.properties)}});
  }
  return Value(Dict{{"Id", Value(std::int64_t(device.id))},
                    {"Kind", Value(Store::kindName(device.kind))},
                    {"Product", Value(device.product)},
                    {"Faults", Value(saveFaults(device.faults))},
                    {"Cpi", Value(std::int64_t(device.cpi))},
                    {"ReportRate", Value(std::int64_t(device.reportRate))},
                    {"Vanishes", Value(device.vanishes)},
                    {"Services", Value(std::move(services))}});
}

std::optional<std::vector<Store::Usage>> loadUsages(const Dict& service) {
  const Value* list = platform::find(service, "Usages");
  if (!list || !list->asArray()) return std::nullopt;
  std::vector<Store::Usage> usages;
  for (const Value& pair : *list->asArray()) {
    const Array* a = pair.asArray();
    // One malformed pair rejects the whole list, and loadService then drops the service.
    if (!a || a->size() != 2 || !(*a)[0].asInteger() || !(*a)[1].asInteger()) return std::nullopt;
    usages.emplace_back(std::uint32_t(*(*a)[0].asInteger()), std::uint32_t(*(*a)[1].asInteger()));
  }
  return usages;
}

std::optional<Store::Service> loadService(const Value& entry) {
  const Dict* d = entry.asDict();
  auto id = d ? integerAt(*d, "Id") : std::nullopt;
  auto usages = d ? loadUsages(*d) : std::nullopt;
  const Value* properties = d ? platform::find(*d, "Properties") : nullptr;
  // The service id must be positive, and Properties must be a dict.
  if (!id || *id <= 0 || !usages || !properties || !properties->asDict()) return std::nullopt;
  return Store::Service{std::uint64_t(*id), std::move(*usages), *properties->asDict(), 0};
}

std::optional<Store::Device> loadDevice(const Value& entry) {
  const Dict* d = entry.asDict();
  if (!d) return std::nullopt;
  auto id = integerAt(*d, "Id");
  const std::string* kindName = stringAt(*d, "Kind");
  auto kind = kindName ? Store::kindFromName(*kindName) : std::nullopt;
  const std::string* product = stringAt(*d, "Product");
  const Value* services = platform::find(*d, "Services");
  // These fields are required; Faults and Vanishes fall back to no faults and false when they are
  // missing or malformed.
  if (!id || *id <= 0 || !kind || !product || !services || !services->asArray())
    return std::nullopt;
  Store::Device device{std::uint64_t(*id),    *kind, *product, {}, loadFaults(*d, "Faults"),
                       boolAt(*d, "Vanishes")};
  // A missing value takes the default, and one outside the range is pulled to the nearer bound: a
  // saved Cpi below kMinCpi loads as kMinCpi.
  device.cpi = int(std::clamp<std::int64_t>(integerAt(*d, "Cpi").value_or(Store::kDefaultCpi),
                                            Store::kMinCpi, Store::kMaxCpi));
  device.reportRate =
      int(std::clamp<std::int64_t>(integerAt(*d, "ReportRate").value_or(Store::kDefaultReportRate),
                                   Store::kMinReportRate, Store::kMaxReportRate));
  for (const Value& s : *services->asArray())
    if (auto service = loadService(s)) device.services.push_back(std::move(*service));
  // A device whose services all failed to load is dropped whole.
  if (device.services.empty()) return std::nullopt;
  return device;
}

void loadDevices(const Dict& saved, Store::State& state) {
  // Both counters are at least 1, so a saved zero or negative value becomes 1.
  state.nextDeviceId = std::max<std::int64_t>(1, integerAt(saved, "NextDeviceId").value_or(1));
  state.nextServiceId = std::max<std::int64_t>(1, integerAt(saved, "NextServiceId").value_or(1));
  const Value* list = platform::find(saved, "Devices");
  if (!list || !list->asArray()) return;
  for (const Value& entry : *list->asArray())
    if (auto device = loadDevice(entry)) {
      // Raising the counters keeps new ids from reusing loaded ones: a saved NextDeviceId of 3
      // with a device of id 5 gives 6.
      state.nextDeviceId = std::max(state.nextDeviceId, device->id + 1);
      for (const Store::Service& service : device->services)
        state.nextServiceId = std::max(state.nextServiceId, service.id + 1);
      state.devices.push_back(std::move(*device));
    }
}

void loadEventSystem(const Dict& saved, Store::State& state) {
  const Value* system = platform::find(saved, "EventSystem");
  const Dict* systemDict = system ? system->asDict() : nullptr;
  const Value* properties = systemDict ? platform::find(*systemDict, "Properties") : nullptr;
  // Properties are taken only when they are a dict; otherwise State's default stays.
  if (properties && properties->asDict()) state.systemProperties = *properties->asDict();
  if (systemDict) state.systemFaults = loadFaults(*systemDict, "Faults");
  state.monitorRefused = boolAt(saved, "MonitorClientRefused");
  state.typedClientsMissing = boolAt(saved, "TypedClientsMissing");
  state.simpleRefused = boolAt(saved, "SimpleClientRefused");
  // Unknown names are skipped and repeats kept once, in first-seen order: a known name listed
  // twice gives one entry.
  if (const Value* list = platform::find(saved, "SystemFaults"); list && list->asArray())
    for (const Value& name : *list->asArray())
      if (auto fault =
              name.asString() ? Store::systemFaultFromName(*name.asString()) : std::nullopt)
        if (std::find(state.systemFaultsOn.begin(), state.systemFaultsOn.end(), *fault) ==
            state.systemFaultsOn.end())
          state.systemFaultsOn.push_back(*fault);
}

}  // namespace

Dict HidPersistence::save(const Store::State& state) {
  Array devices;
  for (const Store::Device& device : state.devices) devices.push_back(saveDevice(device));
  // JournalSequence saves the store's sequence number alongside the state, so a journal reader can
  // skip records already in this file.
  return Dict{{"Devices", Value(std::move(devices))},
              {"EventSystem", Value(Dict{{"Properties", Value(state.systemProperties)},
                                         {"Faults", Value(saveFaults(state.systemFaults))}})},
              {"MonitorClientRefused", Value(state.monitorRefused)},
              {"TypedClientsMissing", Value(state.typedClientsMissing)},
              {"SimpleClientRefused", Value(state.simpleRefused)},
              {"SystemFaults", Value(saveSystemFaults(state.systemFaultsOn))},
              {"NextDeviceId", Value(std::int64_t(state.nextDeviceId))},
              {"NextServiceId", Value(std::int64_t(state.nextServiceId))},
              {"JournalSequence", Value(std::int64_t(state.sequence))}};
}

PlistCost HidPersistence::cost(const Store::State& state) {
  // The whole saved dictionary is built only to be measured, so the cost of this call grows with
  // the state.
  return plistCost(Value(save(state)));
}

bool HidPersistence::fits(const PlistCost& cost) {
  // Objects and bytes must both be within bounds, and the depth must leave one level spare beyond
  // the dictionary's own depth.
  return cost.objects <= kMaxObjects && cost.bytes <= kMaxBytes &&
         cost.depth + 1 <= PlistLimits::kMaxDepth;
}

bool HidPersistence::valueNestingFits(const PlistCost& value) {
  // A property value sits kValueNesting levels deep in the saved form, so its own depth plus those
  // levels must stay within kMaxDepth.
  return value.depth + kValueNesting <= PlistLimits::kMaxDepth;
}

Store::State HidPersistence::load(const Dict& saved) {
  Store::State state;
  loadDevices(saved, state);
  loadEventSystem(saved, state);
  // A missing or negative JournalSequence loads as 0.
  state.sequence =
      std::uint64_t(std::max<std::int64_t>(0, integerAt(saved, "JournalSequence").value_or(0)));
  return state;
}

}  // namespace tollwick::sim
