// One HID manager's ordered queue (a ReceiverQueue of reports): the X and Y
// values of each report handed to it, run on the manager's run loop thread in
// the order they were handed. With every slot taken the sender sleeps until
// one frees: input is never dropped for want of room.
//
// Threads: push and close from any thread holding no session lock (push may
// wait for room); run on the manager's run loop thread; reopen, close and
// the numbers from any thread.
#pragma once

#include <cstdint>

#include "platform/hid.h"
#include "sim/delivery/receiver_queue.h"

namespace tollwick::sim {

class HidReportQueue {
 public:
  // Reports that may wait; the sender of one more waits for room.
  static constexpr std::size_t kReports = 16;

  HidReportQueue() : queue_(kReports) {}

  // Queues one report's values after those handed so far, waiting for a slot
  // while all are taken. Its sequence number; 0 when the queue is closed
  // (before, or while the sender waited for room): nothing to wait for.
  std::uint64_t push(const platform::HidValue& x, const platform::HidValue& y) {
    return queue_.pushWaitingForRoom([&](Report& report) {
      report.x = x;
      report.y = y;
    });
  }
  std::uint64_t handed() const { return queue_.handed(); }
  bool doneWith(std::uint64_t sequence) const { return queue_.doneWith(sequence); }
  void awaitDone(std::uint64_t sequence) const { queue_.awaitDone(sequence); }
  const SequenceNumbers& numbers() const { return queue_.numbers(); }

  // The manager's thread: hands each report's values to `callback`, in
  // order, up to the last one queued as it begins.
  void run(platform::HidValueCallback callback, void* context, void* sender);

  // The manager was closed or unscheduled, or its run loop ended: the
  // reports waiting are let go (done) unrun, and push takes none until
  // reopen. The one in its callback counts as done when it returns.
  void close() { queue_.close(); }
  // The manager was opened or scheduled again.
  void reopen() { queue_.reopen(); }

 private:
  struct Report {
    platform::HidValue x, y;
  };
  ReceiverQueue<Report> queue_;
};

}  // namespace tollwick::sim
