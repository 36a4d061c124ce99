// One HID manager's ordered queue: the X and Y values of each report handed
// to it, run on the manager's run loop thread in the order they were handed.
// Each report takes the next handed sequence number; done counts the reports
// run or let go, so waiting for a report is waiting until this manager's done
// reaches its number. The slots are made with the queue: nothing is
// allocated per report. With every slot taken the sender sleeps until one
// frees: input is never dropped for want of room.
//
// Threads: push and close from any thread holding no session lock (push may
// wait for room); run on the manager's run loop thread; reopen, close and
// the numbers from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/hid.h"
#include "sim/runtime/sequence_numbers.h"
#include "sim/runtime/slot_ring.h"
#include "sim/runtime/thread_annotations.h"

namespace tollwick::sim {

class HidReportQueue {
 public:
  // Reports that may wait; the sender of one more waits for room.
  static constexpr std::size_t kReports = 16;

  HidReportQueue() : ring_(kReports) {}
  HidReportQueue(const HidReportQueue&) = delete;
  HidReportQueue& operator=(const HidReportQueue&) = delete;

  // Queues one report's values after those handed so far, waiting for a slot
  // while all are taken. Its sequence number; 0 when the queue is closed
  // (before, or while the sender waited for room): nothing to wait for.
  std::uint64_t push(const platform::HidValue& x, const platform::HidValue& y) EXCLUDES(mutex_);
  std::uint64_t handed() const { return numbers_.handed(); }
  bool doneWith(std::uint64_t sequence) const { return numbers_.doneWith(sequence); }
  void awaitDone(std::uint64_t sequence) const { numbers_.awaitDone(sequence); }

  // The manager's thread: hands each report's values to `callback`, in
  // order, up to the last one queued as it begins.
  void run(platform::HidValueCallback callback, void* context, void* sender) EXCLUDES(mutex_);

  // The manager was closed or unscheduled, or its run loop ended: the
  // reports waiting are let go (done) unrun, and push takes none until
  // reopen. The one in its callback counts as done when it returns.
  void close() EXCLUDES(mutex_);
  // The manager was opened or scheduled again.
  void reopen() EXCLUDES(mutex_);

 private:
  struct Report {
    platform::HidValue x, y;
  };

  Mutex mutex_;
  bool closed_ GUARDED_BY(mutex_) = false;
  // The front report stays in place while its callback runs.
  SlotRing<Report> ring_ GUARDED_BY(mutex_);
  bool running_ GUARDED_BY(mutex_) = false;
  SequenceNumbers numbers_;  // handed and completed under mutex_
};

}  // namespace tollwick::sim
