#include "sim/hid/hid_managers.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace tollwick::sim {

using platform::Dict;

namespace {

// DeviceUsagePage / DeviceUsage (or the primary ones) must name one of the
// device's usages, Product its product; any other key matches nothing.
bool deviceMatches(const Dict& matching, const std::vector<HidDeviceStore::Usage>& usages,
                   const std::string& product) {
  std::optional<std::int64_t> page, usage;
  for (const auto& [key, value] : matching) {
    if (key == "DeviceUsagePage" || key == "PrimaryUsagePage") {
      if (!value.asInteger()) return false;
      page = *value.asInteger();
    } else if (key == "DeviceUsage" || key == "PrimaryUsage") {
      if (!value.asInteger()) return false;
      usage = *value.asInteger();
    } else if (key == "Product") {
      if (!value.asString() || *value.asString() != product) return false;
    } else {
      return false;
    }
  }
  return std::any_of(usages.begin(), usages.end(), [&](const HidDeviceStore::Usage& u) {
    return (!page || *page == u.first) && (!usage || *usage == u.second);
  });
}

// The run loop of a manager that takes this device's values now; none when it
// is closed, unscheduled, without a callback or matching other devices.
std::shared_ptr<ThreadRunLoop> loopFor(HidManagerState& state,
                                       const std::vector<HidDeviceStore::Usage>& usages,
                                       const std::string& product) {
  std::lock_guard lock(state.mutex);
  if (!state.open || !state.callback || !state.runLoop || !state.matching ||
      !deviceMatches(*state.matching, usages, product))
    return nullptr;
  return state.runLoop;
}

}  // namespace

void HidManagers::track(std::shared_ptr<HidManagerState> state) {
  std::erase_if(managers_, [](const auto& weak) { return weak.expired(); });
  managers_.push_back(std::move(state));
}

void HidManagers::collect(MotionHandoff& handoff, const std::vector<HidDeviceStore::Usage>& usages,
                          const std::string& product) const {
  for (const auto& weak : managers_) {
    auto state = weak.lock();
    if (!state) continue;
    auto runLoop = loopFor(*state, usages, product);
    if (runLoop) handoff.add(std::move(state), std::move(runLoop));
  }
}

}  // namespace tollwick::sim
