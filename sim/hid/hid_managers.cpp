#include "sim/hid/hid_managers.h"

#include <algorithm>
#include <condition_variable>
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

// Runs on the manager's run loop: a manager closed or gone meanwhile drops it.
void handOver(const std::shared_ptr<HidManagerState>& state, const platform::HidValue& x,
              const platform::HidValue& y) {
  platform::HidValueCallback callback = nullptr;
  void *context = nullptr, *sender = nullptr;
  {
    std::lock_guard lock(state->mutex);
    if (!state->open || !state->runLoop) return;
    callback = state->callback;
    context = state->context;
    sender = state->sender;
  }
  callback(context, platform::kHidReturnSuccess, sender, x);
  callback(context, platform::kHidReturnSuccess, sender, y);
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

HidManagers::States HidManagers::live() const {
  States out;
  for (const auto& weak : managers_)
    if (auto state = weak.lock()) out.push_back(std::move(state));
  return out;
}

std::vector<std::shared_ptr<ThreadRunLoop>> HidManagers::openLoops() const {
  std::vector<std::shared_ptr<ThreadRunLoop>> loops;
  for (const auto& weak : managers_)
    if (auto state = weak.lock()) {
      std::lock_guard stateLock(state->mutex);
      if (state->open && state->runLoop) loops.push_back(state->runLoop);
    }
  return loops;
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

void HidManagers::deliver(const States& managers, const std::vector<HidDeviceStore::Usage>& usages,
                          const std::string& product, const platform::HidValue& x,
                          const platform::HidValue& y) {
  for (const auto& state : managers) {
    if (auto runLoop = loopFor(*state, usages, product))
      runLoop->tryPerform([state, x, y] { handOver(state, x, y); });
  }
}

void HidManagers::flush(const std::vector<std::shared_ptr<ThreadRunLoop>>& loops) {
  struct Flush {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t left = 0;
  };
  auto flush = std::make_shared<Flush>();
  flush->left = loops.size();
  for (const auto& loop : loops) {
    bool queued = loop->tryPerform([flush] {
      std::lock_guard lock(flush->mutex);
      if (--flush->left == 0) flush->done.notify_all();
    });
    if (!queued) {
      std::lock_guard lock(flush->mutex);
      --flush->left;
    }
  }
  std::unique_lock lock(flush->mutex);
  // A loop that ends with blocks queued still runs them as it winds down.
  flush->done.wait(lock, [&] { return flush->left == 0; });
}

}  // namespace tollwick::sim
