/*
 * Drains the report queue on the manager's thread, handing the callback each report's X value,
 * then its Y value.
 */
#include "sim/delivery/hid_report_queue.h"

#include "sim/delivery/receiver_callback.h"

namespace tollwick::sim {

void HidReportQueue::run(platform::HidValueCallback callback, void* context, void* sender) {
  queue_.run([&](const Report& report) {
    if (callback) {
      ReceiverCallback scope(ReceiverCallback::Kind::hidManager);
      callback(context, platform::kHidReturnSuccess, sender, report.x);
      callback(context, platform::kHidReturnSuccess, sender, report.y);
    }
    // Each report counts as done, even when there is no callback to receive it.
    return ReceiverQueue<Report>::Ran::done;
  });
}

}  // namespace tollwick::sim
