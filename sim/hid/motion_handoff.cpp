#include "sim/hid/motion_handoff.h"

#include "sim/runtime/receiver_callback.h"

namespace tollwick::sim {

void MotionHandoff::clear() {
  for (std::size_t i = 0; i < used_; ++i) {
    slots_[i].state.reset();
    slots_[i].loop.reset();
  }
  used_ = 0;
}

void MotionHandoff::add(std::shared_ptr<HidManagerState> state,
                        std::shared_ptr<ThreadRunLoop> loop) {
  if (used_ == slots_.size()) slots_.emplace_back();
  slots_[used_++] = Slot{this, std::move(state), std::move(loop)};
}

void MotionHandoff::send(const platform::HidValue& x, const platform::HidValue& y) {
  x_ = x;
  y_ = y;
  {
    std::lock_guard lock(mutex_);
    left_ = used_;
  }
  for (std::size_t i = 0; i < used_; ++i) {
    // One pointer: the block fits in the function object without the heap.
    const Slot* slot = &slots_[i];
    if (!slot->loop->tryPerform([slot] { slot->owner->handOver(*slot); })) release();
  }
  for (;;) {
    const std::uint32_t seen = done_.load();
    {
      // Taken after the last release has woken us under it: no block touches
      // this hand-off once we go on.
      std::lock_guard lock(mutex_);
      if (left_ == 0) break;
    }
    done_.waitWhile(seen);
  }
  clear();
}

void MotionHandoff::handOver(const Slot& slot) {
  platform::HidValueCallback callback = nullptr;
  void *context = nullptr, *sender = nullptr;
  {
    std::lock_guard lock(slot.state->mutex);
    // Closed or unscheduled since the report was queued: dropped.
    if (slot.state->open && slot.state->runLoop == slot.loop) {
      callback = slot.state->callback;
      context = slot.state->context;
      sender = slot.state->sender;
    }
  }
  if (callback) {
    ReceiverCallback scope(ReceiverCallback::Kind::hidManager);
    callback(context, platform::kHidReturnSuccess, sender, x_);
    callback(context, platform::kHidReturnSuccess, sender, y_);
  }
  release();
}

void MotionHandoff::release() {
  std::lock_guard lock(mutex_);
  if (--left_ == 0) done_.bump();
}

}  // namespace tollwick::sim
