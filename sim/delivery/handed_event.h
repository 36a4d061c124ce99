// The event a modifying tap's callback works on: a view of the sender's
// event, which every read and write reaches in place, with a copy of the
// event as it was handed, so that it can be put back when the callback
// answers too late. Reused for every delivery to one tap: attach() on the
// delivering thread before the hand-off, the callback on the tap's thread,
// then restore() or detach() on the delivering thread once the callback has
// returned. Never used by two threads at once.
#pragma once

#include <cstdint>

#include "platform/events.h"
#include "sim/events/session_event.h"

namespace tollwick::sim {

class HandedEvent : public platform::Event {
 public:
  void attach(SessionEvent& event);
  void detach() { event_ = nullptr; }
  SessionEvent* target() const { return event_; }
  // Puts the attached event back as it was when attached.
  void restore();

  platform::EventType type() const override { return event_->type(); }
  std::int64_t integerField(std::uint32_t field) const override {
    return event_->integerField(field);
  }
  double doubleField(std::uint32_t field) const override { return event_->doubleField(field); }
  void setIntegerField(std::uint32_t field, std::int64_t value) override {
    event_->setIntegerField(field, value);
  }
  void setDoubleField(std::uint32_t field, double value) override {
    event_->setDoubleField(field, value);
  }
  std::uint64_t timestamp() const override { return event_->timestamp(); }
  platform::Point location() const override { return event_->location(); }
  platform::EventFlags flags() const override { return event_->flags(); }
  void setFlags(platform::EventFlags flags) override { event_->setFlags(flags); }

 private:
  SessionEvent* event_ = nullptr;
  SessionEvent handed_;  // the event as attached
};

}  // namespace tollwick::sim
