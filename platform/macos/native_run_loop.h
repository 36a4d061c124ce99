// One thread's CFRunLoop as the platform's RunLoop. run() on the loop's own
// thread; stop(), perform(), addTimer() and removeSource() from any thread. A
// timer's block runs on the loop's thread (a CFRunLoopTimer in the common
// modes).
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/macos/cf_value.h"
#include "platform/runtime.h"

namespace tollwick::platform::macos {

class NativeRunLoop : public RunLoop {
 public:
  // Retains the loop (a Get-rule result of CFRunLoopGetCurrent).
  explicit NativeRunLoop(CFRunLoopRef loop);

  void addSource(std::shared_ptr<RunLoopSource> source, RunLoopMode mode) override;
  void removeSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) override;
  void run() override;
  void stop() override;
  void perform(std::function<void()> block) override;
  std::shared_ptr<Task> addTimer(std::uint64_t intervalNanos, std::function<void()> block) override;

  CFRunLoopRef ref() const { return loop_.get(); }

 private:
  CfHandle<CFRunLoopRef> loop_;
  // CF forgets a stop that comes before the loop runs; this flag does not.
  // Shared with the blocks stop() queues, which may outlive this object.
  std::shared_ptr<std::atomic<bool>> stopRequested_ = std::make_shared<std::atomic<bool>>(false);
};

CFStringRef runLoopModeName(RunLoopMode mode);

}  // namespace tollwick::platform::macos
