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

// Adds the manager to the hand-off when it takes this device's values now:
// open, scheduled, with a callback and matching the device.
void collectOne(MotionHandoff& handoff, std::shared_ptr<HidManagerState> state,
                const std::vector<HidDeviceStore::Usage>& usages, const std::string& product) {
  std::lock_guard lock(state->mutex);
  if (!state->open || !state->callback || !state->runLoop || !state->matching ||
      !deviceMatches(*state->matching, usages, product))
    return;
  handoff.add(state, state->runLoop, state->source);
}

}  // namespace

void HidManagers::track(std::shared_ptr<HidManagerState> state) {
  std::erase_if(managers_, [](const auto& weak) { return weak.expired(); });
  managers_.push_back(std::move(state));
}

void HidManagers::collect(MotionHandoff& handoff, const std::vector<HidDeviceStore::Usage>& usages,
                          const std::string& product) const {
  for (const auto& weak : managers_)
    if (auto state = weak.lock()) collectOne(handoff, std::move(state), usages, product);
}

void HidManagers::unsettled(std::vector<Waiting>& waiting) const {
  for (const auto& weak : managers_) {
    auto state = weak.lock();
    if (!state) continue;
    const std::uint64_t sequence = state->queue.handed();
    if (!state->queue.doneWith(sequence)) waiting.emplace_back(std::move(state), sequence);
  }
}

}  // namespace tollwick::sim
