/*
 * Keeps, before each write through the view, what that write replaced, so restore() can put the
 * sender's event back. The first kUndoKept writes are recorded as field values; past that, one
 * whole copy of the event as handed is kept. attach() clears the record for a new delivery, and
 * restore() undoes it and clears it again.
 */
#include "sim/events/handed_event.h"

namespace tollwick::sim {

void HandedEvent::attach(SessionEvent& event) {
  event_ = &event;
  undoCount_ = 0;
  flagsBefore_.reset();
  copied_ = false;
}

void HandedEvent::remember(std::uint32_t field) {
  // Once copied_ is set, original_ already holds the handed event, so later writes need no record.
  if (copied_ || field >= platform::field::count) return;
  if (undoCount_ < kUndoKept) {
    undo_[undoCount_++] = {field, event_->integerField(field), event_->doubleField(field)};
    return;
  }
  // A long list of writes: keep the event as handed, whole, from here on.
  if (!original_) original_ = std::make_unique<SessionEvent>();
  *original_ = *event_;
  // Undoing newest first rebuilds the handed values even when a field was written more than once,
  // because the oldest record is applied last.
  for (std::size_t i = undoCount_; i-- > 0;)
    original_->restoreField(undo_[i].field, undo_[i].integer, undo_[i].real);
  if (flagsBefore_) original_->setFlags(*flagsBefore_);
  copied_ = true;
}

void HandedEvent::setIntegerField(std::uint32_t field, std::int64_t value) {
  remember(field);
  event_->setIntegerField(field, value);
}

void HandedEvent::setDoubleField(std::uint32_t field, double value) {
  remember(field);
  event_->setDoubleField(field, value);
}

void HandedEvent::setFlags(platform::EventFlags flags) {
  // Only the first flags write is recorded, since that one saw the flags as handed.
  if (!copied_ && !flagsBefore_) flagsBefore_ = event_->flags();
  event_->setFlags(flags);
}

void HandedEvent::restore() {
  if (!event_) return;
  if (copied_) {
    *event_ = *original_;
  } else {
    for (std::size_t i = undoCount_; i-- > 0;)
      event_->restoreField(undo_[i].field, undo_[i].integer, undo_[i].real);
    if (flagsBefore_) event_->setFlags(*flagsBefore_);
  }
  undoCount_ = 0;
  flagsBefore_.reset();
  copied_ = false;
}

}  // namespace tollwick::sim
