/*
 * attach keeps a pointer and a snapshot; restore writes the snapshot back.
 */
#include "sim/delivery/handed_event.h"

namespace tollwick::sim {

void HandedEvent::attach(SessionEvent& event) {
  event_ = &event;
  handed_ = event;
}

void HandedEvent::restore() {
  if (event_) *event_ = handed_;
}

}  // namespace tollwick::sim
