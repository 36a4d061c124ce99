// Time, run loops, the main queue, threads, semaphores and signal sources on
// CoreFoundation, libdispatch and pthreads.
#include "platform/macos/runtime.h"

#include <CoreFoundation/CoreFoundation.h>
#include <dispatch/dispatch.h>
#include <mach/mach_time.h>
#include <pthread.h>
#include <pthread/qos.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/macos/native_run_loop.h"
#include "platform/macos/native_run_loop_source.h"

namespace tollwick::platform::macos {

static_assert(static_cast<int>(QualityOfService::userInteractive) == QOS_CLASS_USER_INTERACTIVE);
static_assert(static_cast<int>(QualityOfService::userInitiated) == QOS_CLASS_USER_INITIATED);
static_assert(static_cast<int>(QualityOfService::utility) == QOS_CLASS_UTILITY);
static_assert(static_cast<int>(QualityOfService::background) == QOS_CLASS_BACKGROUND);

namespace {

// Darwin's thread names hold 63 bytes (MAXTHREADNAMESIZE less the end).
constexpr std::size_t kMaxThreadName = 63;

class NativeClock : public Clock {
 public:
  std::uint64_t uptimeNanos() const override { return clock_gettime_nsec_np(CLOCK_UPTIME_RAW); }
  std::uint64_t continuousNanos() const override {
    return clock_gettime_nsec_np(CLOCK_MONOTONIC_RAW);
  }
  double wallSeconds() const override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
  Timebase timebase() const override {
    mach_timebase_info_data_t info{};
    if (mach_timebase_info(&info) != 0) return Timebase{};
    return Timebase{info.numer, info.denom};
  }
};

// A timer source on the main queue. The source keeps itself alive through its
// handler until it is cancelled, so dropping the Task does not stop it (as on
// the session's main loop); cancel() stops it from any thread.
class DispatchTask : public Task {
 public:
  explicit DispatchTask(dispatch_source_t source) : source_(source) {}
  void cancel() override { dispatch_source_cancel(source_); }
  bool isCancelled() const override { return dispatch_source_testcancel(source_) != 0; }

 private:
  dispatch_source_t source_;
};

// Starts on the wall clock, which counts sleep as the continuous clock does; a
// start from DISPATCH_TIME_NOW would stand still while the Mac sleeps.
std::shared_ptr<Task> startTimer(std::uint64_t delayNanos, std::uint64_t intervalNanos,
                                 bool repeats, std::function<void()> block) {
  dispatch_source_t source =
      dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
  if (!source) std::abort();
  const auto delay = static_cast<std::int64_t>(
      std::min<std::uint64_t>(delayNanos, static_cast<std::uint64_t>(INT64_MAX)));
  dispatch_source_set_timer(source, dispatch_walltime(nullptr, delay),
                            repeats ? intervalNanos : DISPATCH_TIME_FOREVER, 0);
  auto body = std::make_shared<std::function<void()>>(std::move(block));
  // The handler holds the source strongly: the cycle ends when the source is
  // cancelled and libdispatch lets go of its handler.
  dispatch_source_set_event_handler(source, ^{
    if (!repeats) dispatch_source_cancel(source);
    (*body)();
  });
  dispatch_resume(source);
  return std::make_shared<DispatchTask>(source);
}

// A CFRunLoopTimer added to a run loop. The run loop keeps its own reference,
// so dropping the Task does not stop it (as on the main queue); cancel()
// invalidates it from any thread, which also takes it off the run loop.
class RunLoopTimerTask : public Task {
 public:
  // Takes over a +1 reference (CFRunLoopTimerCreateWithHandler).
  explicit RunLoopTimerTask(CFRunLoopTimerRef timer)
      : timer_(CfHandle<CFRunLoopTimerRef>::adopt(timer)) {}
  void cancel() override { CFRunLoopTimerInvalidate(timer_.get()); }
  bool isCancelled() const override { return !CFRunLoopTimerIsValid(timer_.get()); }

 private:
  CfHandle<CFRunLoopTimerRef> timer_;
};

class NativeMainQueue : public MainQueue {
 public:
  void async(std::function<void()> block) override {
    auto body = std::make_shared<std::function<void()>>(std::move(block));
    dispatch_async(dispatch_get_main_queue(), ^{
      (*body)();
    });
  }
  std::shared_ptr<Task> after(std::uint64_t delayNanos, std::function<void()> block) override {
    return startTimer(delayNanos, 0, false, std::move(block));
  }
  std::shared_ptr<Task> every(std::uint64_t intervalNanos, std::function<void()> block) override {
    if (intervalNanos == 0) intervalNanos = 1;
    return startTimer(intervalNanos, intervalNanos, true, std::move(block));
  }
  bool isMainThread() const override { return pthread_main_np() != 0; }
};

// Made at zero and raised to its initial count by signals, so its count is
// never below the value it was created with when the handle goes: libdispatch
// crashes when a semaphore is released below that value.
class DispatchSemaphore : public Semaphore {
 public:
  explicit DispatchSemaphore(long initial) : semaphore_(dispatch_semaphore_create(0)) {
    if (!semaphore_) std::abort();
    for (long i = 0; i < initial; ++i) dispatch_semaphore_signal(semaphore_);
  }
  void signal() override { dispatch_semaphore_signal(semaphore_); }
  void wait() override { dispatch_semaphore_wait(semaphore_, DISPATCH_TIME_FOREVER); }

 private:
  dispatch_semaphore_t semaphore_;
};

struct ThreadStart {
  std::string name;
  QualityOfService qos;
  std::function<void()> body;
};

void* threadMain(void* argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  pthread_setname_np(start->name.c_str());
  if (start->qos != QualityOfService::unspecified)
    pthread_set_qos_class_self_np(static_cast<qos_class_t>(start->qos), 0);
  start->body();
  return nullptr;
}

class NativeThreads : public Threads {
 public:
  void start(std::string name, QualityOfService qos, std::function<void()> body) override {
    if (name.size() > kMaxThreadName) name.resize(kMaxThreadName);
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), qos, std::move(body)});
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, threadMain, start.get());
    pthread_attr_destroy(&attributes);
    // The starter waits for the thread's first signal without a time-out: a
    // thread that cannot be made would leave it waiting for ever.
    if (error != 0) std::abort();
    start.release();
  }
  std::shared_ptr<RunLoop> currentRunLoop() override {
    return std::make_shared<NativeRunLoop>(CFRunLoopGetCurrent());
  }
  std::shared_ptr<Semaphore> makeSemaphore(long initial) override {
    return std::make_shared<DispatchSemaphore>(initial);
  }
};

bool isBlocked(int signo) {
  sigset_t blocked;
  sigemptyset(&blocked);
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  return sigismember(&blocked, signo) == 1;
}

bool isPending(int signo) {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  return sigismember(&pending, signo) == 1;
}

class DispatchSignalSource : public SignalSource {
 public:
  explicit DispatchSignalSource(dispatch_source_t source) : source_(source) {}
  void resume() override {
    if (resumed_) return;  // a second dispatch_resume would over-resume the source
    resumed_ = true;
    dispatch_resume(source_);
  }

 private:
  dispatch_source_t source_;
  bool resumed_ = false;
};

// Main thread. A signal that is ignored while blocked (blockTerminationSignals)
// stays blocked until its source is registered with the kernel: a signal
// sent before that is not seen by the source, and SIG_IGN would discard it.
class NativeSignals : public Signals {
 public:
  void ignore(int signo) override {
    if (isBlocked(signo))
      held_.push_back(signo);
    else
      signal(signo, SIG_IGN);
  }
  std::shared_ptr<SignalSource> makeSource(int signo, std::function<void()> handler) override {
    dispatch_source_t source = dispatch_source_create(
        DISPATCH_SOURCE_TYPE_SIGNAL, static_cast<uintptr_t>(signo), 0, dispatch_get_main_queue());
    // The agent resumes the source at once and relies on it to quit cleanly.
    if (!source) std::abort();
    auto body = std::make_shared<std::function<void()>>(std::move(handler));
    dispatch_source_set_event_handler(source, ^{
      (*body)();
    });
    auto held = std::find(held_.begin(), held_.end(), signo);
    if (held != held_.end()) {
      held_.erase(held);
      // On the main queue once the source sees every new signal, before its
      // first event: a signal still pending came before the source could see
      // it. Ignoring discards it and the source now stands in for it.
      dispatch_source_set_registration_handler(source, ^{
        const bool waited = isPending(signo);
        signal(signo, SIG_IGN);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signo);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        if (waited) (*body)();
      });
    }
    return std::make_shared<DispatchSignalSource>(source);
  }

 private:
  std::vector<int> held_;  // ignored while blocked, waiting for their source
};

}  // namespace

CFStringRef runLoopModeName(RunLoopMode mode) {
  return mode == RunLoopMode::commonModes ? kCFRunLoopCommonModes : kCFRunLoopDefaultMode;
}

NativeRunLoop::NativeRunLoop(CFRunLoopRef loop) : loop_(CfHandle<CFRunLoopRef>::retain(loop)) {}

void NativeRunLoop::addSource(std::shared_ptr<RunLoopSource> source, RunLoopMode mode) {
  auto* native = dynamic_cast<NativeRunLoopSource*>(source.get());
  if (!native) return;
  // The run loop retains the source; the caller may drop its handle.
  CFRunLoopAddSource(loop_.get(), native->ref(), runLoopModeName(mode));
}

void NativeRunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) {
  auto* native = dynamic_cast<NativeRunLoopSource*>(source.get());
  if (!native) return;
  CFRunLoopRemoveSource(loop_.get(), native->ref(), runLoopModeName(mode));
}

void NativeRunLoop::run() {
  if (stopRequested_->exchange(false)) return;
  // Returns when stopped or when the default mode has no source left.
  CFRunLoopRun();
  stopRequested_->store(false);
}

void NativeRunLoop::stop() {
  stopRequested_->store(true);
  CFRunLoopRef loop = loop_.get();
  CFRunLoopStop(loop);
  // A stop that came while run() was between its check and CFRunLoopRun is
  // lost by CF; the queued block repeats it once the loop turns.
  auto requested = stopRequested_;
  CFRetain(loop);
  CFRunLoopPerformBlock(loop, kCFRunLoopCommonModes, ^{
    if (requested->load()) CFRunLoopStop(loop);
    CFRelease(loop);
  });
  CFRunLoopWakeUp(loop);
}

void NativeRunLoop::perform(std::function<void()> block) {
  auto body = std::make_shared<std::function<void()>>(std::move(block));
  CFRunLoopPerformBlock(loop_.get(), kCFRunLoopCommonModes, ^{
    (*body)();
  });
  CFRunLoopWakeUp(loop_.get());
}

std::shared_ptr<Task> NativeRunLoop::addTimer(std::uint64_t intervalNanos,
                                              std::function<void()> block) {
  if (intervalNanos == 0) intervalNanos = 1;
  const CFTimeInterval interval = static_cast<CFTimeInterval>(intervalNanos) / 1e9;
  auto body = std::make_shared<std::function<void()>>(std::move(block));
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreateWithHandler(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + interval,
                                      interval, 0, 0, ^(CFRunLoopTimerRef) {
                                        (*body)();
                                      });
  // The agent relies on its timers as on its threads.
  if (!timer) std::abort();
  // The run loop retains the timer; the task takes over the creation's reference.
  CFRunLoopAddTimer(loop_.get(), timer, kCFRunLoopCommonModes);
  return std::make_shared<RunLoopTimerTask>(timer);
}

std::unique_ptr<Clock> makeClock() {
  return std::make_unique<NativeClock>();
}
std::unique_ptr<MainQueue> makeMainQueue() {
  return std::make_unique<NativeMainQueue>();
}
std::unique_ptr<Threads> makeThreads() {
  return std::make_unique<NativeThreads>();
}
std::unique_ptr<Signals> makeSignals() {
  return std::make_unique<NativeSignals>();
}

void blockTerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signo);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace tollwick::platform::macos
