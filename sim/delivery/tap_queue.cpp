/*
 * A ReceiverQueue of copied events and tap-disabled notices, with one slot beyond events_ reserved
 * for a single notice. Admission is decided under the queue's lock from the entries waiting. run
 * calls the callback on each entry in place and may rewrite a late event into its notice.
 */
#include "sim/delivery/tap_queue.h"

#include "sim/delivery/receiver_callback.h"

namespace tollwick::sim {

TapQueue::TapQueue(platform::TapCallback callback, void* userInfo, platform::TapProxy proxy,
                   std::size_t events)
    : callback_(callback),
      userInfo_(userInfo),
      proxy_(proxy),
      events_(events),
      queue_(events + 1) {}

TapQueue::Pushed TapQueue::pushEvent(const SessionEvent& event, std::uint64_t handedAt) {
  // The notice's slot is its own: events fill the others.
  const auto pushed = queue_.push(
      [this](const SlotRing<Entry>& entries) {
        // Late notices count against events_: with 32 allowed, 31 events and one late notice
        // queued, the next event is refused. With events_ 0 every event is refused.
        return entries.countIf([](const Entry& e) { return e.kind != Kind::notice; }) < events_;
      },
      [&](Entry& entry) {
        entry.event = event;
        entry.handedAt = handedAt;
        entry.kind = Kind::event;
      });
  switch (pushed) {
    case ReceiverQueue<Entry>::Pushed::queued:
      return Pushed::queued;
    case ReceiverQueue<Entry>::Pushed::refused:
      return Pushed::full;
    case ReceiverQueue<Entry>::Pushed::closed:
      break;
  }
  return Pushed::closed;
}

std::uint64_t TapQueue::pushNotice(const SessionEvent& notice) {
  std::uint64_t sequence = 0;
  queue_.push(
      [](const SlotRing<Entry>& entries) {
        // A second notice is refused while one waits, leaving sequence 0.
        return entries.countIf([](const Entry& e) { return e.kind == Kind::notice; }) == 0;
      },
      [&](Entry& entry) {
        entry.event = notice;
        entry.handedAt = 0;
        entry.kind = Kind::notice;
      },
      &sequence);
  return sequence;
}

void TapQueue::run(Runner& runner) {
  using Ran = ReceiverQueue<Entry>::Ran;
  queue_.run([&](Entry& entry) {
    {
      ReceiverCallback scope(ReceiverCallback::Kind::tap);
      callback_(proxy_, entry.event.type(), &entry.event, userInfo_);
    }
    // The time runs from hand-out, so queueing counts too: an event handed at 100 that finishes at
    // 160, with timeout 50, is late.
    const bool late = entry.kind == Kind::event && runner.now() - entry.handedAt > runner.timeout();
    // Too slow: the tap is disabled, and this entry turns into the notice
    // that says so, run next, before the event counts as done.
    if (!late || !runner.disable()) return Ran::done;
    // Rewriting the entry in its own slot needs no free slot, and Ran::again runs it next.
    entry.event = SessionEvent(platform::event_type::tapDisabledByTimeout, runner.now());
    entry.kind = Kind::lateNotice;
    return Ran::again;
  });
}

}  // namespace tollwick::sim
