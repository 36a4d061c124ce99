#include "sim/hid/session_hid_manager.h"

namespace tollwick::sim {

// The manager's source in the run loop it is scheduled on: runs its queue
// there when a report signals it; taken out (or the loop ended), it lets
// what waits go.
class SessionHidManager::Source : public AttachableSource {
 public:
  explicit Source(std::weak_ptr<HidManagerState> state) : state_(std::move(state)) {}
  void attached(const std::shared_ptr<platform::RunLoop>&) override {}
  void detached() override {
    if (auto state = state_.lock()) state->queue.close();
  }
  void perform() override {
    auto state = state_.lock();
    if (!state) return;
    platform::HidValueCallback callback = nullptr;
    void *context = nullptr, *sender = nullptr;
    {
      std::lock_guard lock(state->mutex);
      callback = state->callback;
      context = state->context;
      sender = state->sender;
    }
    state->queue.run(callback, context, sender);
  }

 private:
  // The state holds this source: a weak reference breaks the cycle.
  std::weak_ptr<HidManagerState> state_;
};

SessionHidManager::SessionHidManager(Permissions& permissions,
                                     std::shared_ptr<HidManagerState> state)
    : permissions_(permissions), state_(std::move(state)) {
  state_->sender = this;
}

SessionHidManager::~SessionHidManager() {
  {
    std::lock_guard lock(state_->mutex);
    state_->open = false;
  }
  unschedule(nullptr);
}

void SessionHidManager::setDeviceMatching(const platform::Dict& matching) {
  std::lock_guard lock(state_->mutex);
  state_->matching = matching;
}

void SessionHidManager::registerInputValueCallback(platform::HidValueCallback callback,
                                                   void* context) {
  std::lock_guard lock(state_->mutex);
  state_->callback = callback;
  state_->context = context;
}

int SessionHidManager::open(std::uint32_t) {
  if (!permissions_.inputMonitoring()) return platform::kHidReturnNotPermitted;
  {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
  }
  state_->queue.reopen();
  return platform::kHidReturnSuccess;
}

void SessionHidManager::scheduleWithRunLoop(const std::shared_ptr<platform::RunLoop>& runLoop,
                                            platform::RunLoopMode) {
  unschedule(nullptr);
  // Only a session thread's run loop delivers; another leaves it unscheduled.
  auto loop = std::dynamic_pointer_cast<ThreadRunLoop>(runLoop);
  if (!loop) return;
  auto source = std::make_shared<Source>(state_);
  {
    std::lock_guard lock(state_->mutex);
    state_->runLoop = loop;
    state_->source = source;
  }
  loop->addSource(source, platform::RunLoopMode::commonModes);
  state_->queue.reopen();
}

void SessionHidManager::unscheduleFromRunLoop(const std::shared_ptr<platform::RunLoop>& runLoop,
                                              platform::RunLoopMode) {
  unschedule(&runLoop);
}

void SessionHidManager::unschedule(const std::shared_ptr<platform::RunLoop>* only) {
  std::shared_ptr<ThreadRunLoop> loop;
  std::shared_ptr<platform::RunLoopSource> source;
  {
    std::lock_guard lock(state_->mutex);
    if (only && state_->runLoop != *only) return;
    loop = std::move(state_->runLoop);
    source = std::move(state_->source);
    state_->runLoop.reset();
    state_->source.reset();
  }
  state_->queue.close();
  // Outside the manager's lock: the loop detaches the source under its own.
  if (loop) loop->removeSource(source, platform::RunLoopMode::commonModes);
}

int SessionHidManager::close(std::uint32_t) {
  {
    std::lock_guard lock(state_->mutex);
    state_->open = false;
  }
  state_->queue.close();
  return platform::kHidReturnSuccess;
}

}  // namespace tollwick::sim
