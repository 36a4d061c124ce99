// The event a modifying tap's callback works on: a view of the sender's
// event, which every read and write reaches in place (no copy), keeping what
// each write replaced so that the event can be put back as it was handed, when
// the callback answers too late. Reused for every delivery to one tap:
// attach() on the delivering thread before the hand-off, the callback on the
// tap's thread, then restore() or detach() on the delivering thread once the
// callback has returned. Never used by two threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/events.h"
#include "sim/events/session_event.h"

namespace tollwick::sim {

class HandedEvent : public platform::Event {
 public:
  // Writes remembered one by one; past this the view keeps a whole copy of
  // the event as it was handed instead (made once per tap, then reused).
  static constexpr std::size_t kUndoKept = 16;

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
  void setIntegerField(std::uint32_t field, std::int64_t value) override;
  void setDoubleField(std::uint32_t field, double value) override;
  std::uint64_t timestamp() const override { return event_->timestamp(); }
  platform::Point location() const override { return event_->location(); }
  platform::EventFlags flags() const override { return event_->flags(); }
  void setFlags(platform::EventFlags flags) override;

 private:
  struct Write {
    std::uint32_t field;
    std::int64_t integer;
    double real;
  };
  void remember(std::uint32_t field);

  SessionEvent* event_ = nullptr;
  std::array<Write, kUndoKept> undo_{};
  std::size_t undoCount_ = 0;
  std::optional<platform::EventFlags> flagsBefore_;
  bool copied_ = false;                     // original_ holds the event as handed
  std::unique_ptr<SessionEvent> original_;  // made on the first long write list
};

}  // namespace tollwick::sim
