/*
 * Installs one settle function as a virtual clock's before-move hook and the main loop's
 * before-task hook, and removes both (the loop's first) on destruction; a real clock gets neither.
 */
#include "sim/runtime/settle_hooks.h"

namespace tollwick::sim {

SettleHooks::SettleHooks(SessionClock& clock, MainLoop* mainLoop,
                         const std::function<void()>& settle)
    : clock_(clock), mainLoop_(clock.isVirtual() ? mainLoop : nullptr) {
  if (!clock_.isVirtual()) return;
  clock_.setBeforeMove(settle);
  if (mainLoop_) mainLoop_->setBeforeTask(settle);
}

SettleHooks::~SettleHooks() {
  if (!clock_.isVirtual()) return;
  if (mainLoop_) mainLoop_->setBeforeTask(nullptr);
  clock_.setBeforeMove(nullptr);
}

}  // namespace tollwick::sim
