#include "sim/hid/motion_handoff.h"

namespace tollwick::sim {

void MotionHandoff::clear() {
  for (std::size_t i = 0; i < used_; ++i) slots_[i] = Slot{};
  used_ = 0;
}

void MotionHandoff::add(std::shared_ptr<HidManagerState> state, std::shared_ptr<ThreadRunLoop> loop,
                        std::shared_ptr<platform::RunLoopSource> source) {
  if (used_ == slots_.size()) slots_.emplace_back();
  slots_[used_++] = Slot{std::move(state), std::move(loop), std::move(source), 0};
}

void MotionHandoff::send(const platform::HidValue& x, const platform::HidValue& y) {
  for (std::size_t i = 0; i < used_; ++i) {
    Slot& slot = slots_[i];
    HidReportQueue& queue = slot.state->queue;
    slot.sequence = queue.push(x, y);
    // A run loop that has ended, or no longer holds the source, runs nothing:
    // its manager's reports are let go.
    if (slot.sequence != 0 && !slot.loop->signal(slot.source.get())) queue.close();
  }
}

void MotionHandoff::awaitDone() {
  for (std::size_t i = 0; i < used_; ++i)
    if (slots_[i].sequence != 0) slots_[i].state->queue.awaitDone(slots_[i].sequence);
  clear();
}

}  // namespace tollwick::sim
