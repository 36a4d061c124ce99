/*
 * Keeps, per frontmost application, a ring of the last kKept received events flattened to
 * ReceivedEvent, plus a running total. record reads the frontmost function under the lock, calls
 * it outside the lock, then files the flattened event under the bundle identifier it returned.
 * events unrolls the ring oldest first, and count reports the total.
 */
#include "sim/events/received_event_log.h"

#include <cstddef>

namespace tollwick::sim {

namespace fld = platform::field;

namespace {

// Each field is read through the event's interface, and a field never written reads 0, so the
// record holds 0 for fields that this event type does not use.
ReceivedEvent receivedOf(const SessionEvent& event) {
  ReceivedEvent r;
  r.type = event.type();
  r.flags = event.flags();
  r.timestamp = event.timestamp();
  r.buttonNumber = event.integerField(fld::mouseEventButtonNumber);
  r.keyCode = event.integerField(fld::keyboardEventKeycode);
  r.deltaAxis1 = event.integerField(fld::scrollWheelEventDeltaAxis1);
  r.deltaAxis2 = event.integerField(fld::scrollWheelEventDeltaAxis2);
  r.isContinuous = event.integerField(fld::scrollWheelEventIsContinuous);
  r.pointDeltaAxis1 = event.integerField(fld::scrollWheelEventPointDeltaAxis1);
  r.pointDeltaAxis2 = event.integerField(fld::scrollWheelEventPointDeltaAxis2);
  r.scrollPhase = event.integerField(fld::scrollWheelEventScrollPhase);
  r.momentumPhase = event.integerField(fld::scrollWheelEventMomentumPhase);
  r.fixedPtDeltaAxis1 = event.doubleField(fld::scrollWheelEventFixedPtDeltaAxis1);
  r.fixedPtDeltaAxis2 = event.doubleField(fld::scrollWheelEventFixedPtDeltaAxis2);
  return r;
}

}  // namespace

void ReceivedEventLog::setFrontmost(std::function<std::string()> frontmost) {
  std::lock_guard lock(mutex_);
  frontmost_ = std::move(frontmost);
}

void ReceivedEventLog::record(const SessionEvent& event) {
  // The function is copied under the lock and called after the lock is released, so a frontmost
  // function that blocks or calls back into this log cannot deadlock on mutex_.
  std::function<std::string()> frontmost;
  {
    std::lock_guard lock(mutex_);
    frontmost = frontmost_;
  }
  // With no frontmost function set, events are filed under the empty string.
  std::string app = frontmost ? frontmost() : "";
  const ReceivedEvent r = receivedOf(event);
  std::lock_guard lock(mutex_);
  auto it = received_.find(app);
  if (it == received_.end()) it = received_.emplace(std::move(app), Received{}).first;
  Received& log = it->second;
  ++log.total;
  // Until the ring holds kKept events it only grows, and next stays 0. After that, next points at
  // the oldest entry, which is overwritten: with kKept 1000, event 1001 replaces slot 0 and next
  // becomes 1.
  if (log.ring.size() < kKept) {
    log.ring.push_back(r);
    return;
  }
  log.ring[log.next] = r;
  log.next = (log.next + 1) % kKept;
}

std::vector<ReceivedEvent> ReceivedEventLog::events(const std::string& bundleId) const {
  std::lock_guard lock(mutex_);
  auto it = received_.find(bundleId);
  if (it == received_.end()) return {};
  const Received& log = it->second;
  // Oldest first: from next to the end, then from the start up to next. Before the ring fills,
  // next is 0, so this is simply the ring in order.
  std::vector<ReceivedEvent> out(log.ring.begin() + std::ptrdiff_t(log.next), log.ring.end());
  out.insert(out.end(), log.ring.begin(), log.ring.begin() + std::ptrdiff_t(log.next));
  return out;
}

std::uint64_t ReceivedEventLog::count(const std::string& bundleId) const {
  std::lock_guard lock(mutex_);
  auto it = received_.find(bundleId);
  return it == received_.end() ? 0 : it->second.total;
}

void ReceivedEventLog::clear() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

}  // namespace tollwick::sim
