#include "sim/hid/session_hid_manager.h"

namespace tollwick::sim {

SessionHidManager::SessionHidManager(Permissions& permissions,
                                     std::shared_ptr<HidManagerState> state)
    : permissions_(permissions), state_(std::move(state)) {
  state_->sender = this;
}

SessionHidManager::~SessionHidManager() {
  std::lock_guard lock(state_->mutex);
  state_->open = false;
  state_->runLoop.reset();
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
  std::lock_guard lock(state_->mutex);
  state_->open = true;
  return platform::kHidReturnSuccess;
}

void SessionHidManager::scheduleWithRunLoop(const std::shared_ptr<platform::RunLoop>& runLoop,
                                            platform::RunLoopMode) {
  std::lock_guard lock(state_->mutex);
  state_->runLoop = std::dynamic_pointer_cast<ThreadRunLoop>(runLoop);
}

void SessionHidManager::unscheduleFromRunLoop(const std::shared_ptr<platform::RunLoop>& runLoop,
                                              platform::RunLoopMode) {
  std::lock_guard lock(state_->mutex);
  if (state_->runLoop == runLoop) state_->runLoop.reset();
}

int SessionHidManager::close(std::uint32_t) {
  std::lock_guard lock(state_->mutex);
  state_->open = false;
  return platform::kHidReturnSuccess;
}

}  // namespace tollwick::sim
